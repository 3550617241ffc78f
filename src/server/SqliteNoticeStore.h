#pragma once
// The operator's notices in the server's SQLite file; their order is the order they were added.
#include "server/NoticeStore.h"
#include "server/SqliteDatabase.h"

namespace server {

class SqliteNoticeStore : public NoticeStore {
public:
    explicit SqliteNoticeStore(SqliteDatabase& database) : database_(database) {}

    std::vector<Notice> list(const std::string& app, const std::string& lang) override;
    std::vector<Notice> listAll(const std::optional<std::string>& app,
                                const std::optional<std::string>& lang) override;
    bool add(const Notice& notice) override;
    bool remove(const std::string& app, const std::string& lang, const std::string& id) override;
    std::optional<Notice> addAll(const std::vector<Notice>& notices) override;

private:
    SqliteDatabase& database_;
};

}  // namespace server
