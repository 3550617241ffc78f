#pragma once
// The notices the operator publishes, per app and language, in the operator's order (the order they
// were added). Implementations are safe to call from many threads at once.
#include <optional>
#include <string>
#include <vector>

namespace server {

struct Notice {
    std::string app;
    std::string lang;
    std::string id;
    std::string text;
    std::string linkUrl;
    std::string imageUrl;  // empty: no picture
};

class NoticeStore {
public:
    virtual ~NoticeStore() = default;
    // The notices of one app and language, in order.
    virtual std::vector<Notice> list(const std::string& app, const std::string& lang) = 0;
    // All notices, optionally only one app's and/or one language's, ordered by app, language, order.
    virtual std::vector<Notice> listAll(const std::optional<std::string>& app,
                                        const std::optional<std::string>& lang) = 0;
    // Appends a notice; false (adding nothing) when its app, language and id are already taken.
    virtual bool add(const Notice& notice) = 0;
    // Removes one notice; false when there was none.
    virtual bool remove(const std::string& app, const std::string& lang, const std::string& id) = 0;
    // Appends all notices or none: on a taken app/lang/id nothing is added and that notice is returned.
    virtual std::optional<Notice> addAll(const std::vector<Notice>& notices) = 0;
};

}  // namespace server
