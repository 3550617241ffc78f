#pragma once
// The operator's notices in PostgreSQL. Every list is read from the database, so a notice added by
// `hoglet-server notice` shows on every instance at its next request.
#include "server/NoticeStore.h"
#include "server/PgDatabase.h"

namespace server {

class PgNoticeStore : public NoticeStore {
public:
    explicit PgNoticeStore(PgDatabase& database) : database_(database) {}

    std::vector<Notice> list(const std::string& app, const std::string& lang) override;
    std::vector<Notice> listAll(const std::optional<std::string>& app,
                                const std::optional<std::string>& lang) override;
    bool add(const Notice& notice) override;
    bool remove(const std::string& app, const std::string& lang, const std::string& id) override;
    std::optional<Notice> addAll(const std::vector<Notice>& notices) override;

private:
    PgDatabase& database_;
};

}  // namespace server
