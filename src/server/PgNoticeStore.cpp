#include "server/PgNoticeStore.h"

namespace server {
namespace {

constexpr const char* kColumns = "SELECT app, lang, id, text, link_url, image_url FROM notices ";

std::vector<Notice> readNotices(const PgResult& rows) {
    std::vector<Notice> notices;
    for (int r = 0; r < rows.rows(); ++r) {
        notices.push_back(Notice{rows.text(r, 0), rows.text(r, 1), rows.text(r, 2), rows.text(r, 3),
                                 rows.text(r, 4), rows.text(r, 5)});
    }
    return notices;
}

bool insertNotice(PgConnection& db, const Notice& notice) {
    return db.exec(
                 "INSERT INTO notices (app, lang, id, text, link_url, image_url) VALUES ($1, $2, $3, $4, $5, "
                 "$6) "
                 "ON CONFLICT (app, lang, id) DO NOTHING",
                 {notice.app, notice.lang, notice.id, notice.text, notice.linkUrl, notice.imageUrl})
               .affected() == 1;
}

}  // namespace

std::vector<Notice> PgNoticeStore::list(const std::string& app, const std::string& lang) {
    return database_.withConnection([&](PgConnection& db) {
        return readNotices(
            db.exec(std::string(kColumns) + "WHERE app = $1 AND lang = $2 ORDER BY position", {app, lang}));
    });
}

std::vector<Notice> PgNoticeStore::listAll(const std::optional<std::string>& app,
                                           const std::optional<std::string>& lang) {
    return database_.withConnection([&](PgConnection& db) {
        return readNotices(
            db.exec(std::string(kColumns) +
                        "WHERE ($1::text IS NULL OR app = $1) AND ($2::text IS NULL OR lang = $2) "
                        "ORDER BY app, lang, position",
                    {app, lang}));
    });
}

bool PgNoticeStore::add(const Notice& notice) {
    return database_.withConnection([&](PgConnection& db) { return insertNotice(db, notice); });
}

bool PgNoticeStore::remove(const std::string& app, const std::string& lang, const std::string& id) {
    return database_.withConnection([&](PgConnection& db) {
        return db.exec("DELETE FROM notices WHERE app = $1 AND lang = $2 AND id = $3", {app, lang, id})
                   .affected() == 1;
    });
}

std::optional<Notice> PgNoticeStore::addAll(const std::vector<Notice>& notices) {
    // A taken id ends the transaction without committing: the exception carries the notice out.
    struct Taken {
        Notice notice;
    };
    try {
        database_.transaction(PgDatabase::Isolation::ReadCommitted, [&](PgConnection& db) {
            for (const Notice& notice : notices) {
                if (!insertNotice(db, notice)) throw Taken{notice};
            }
        });
    } catch (const Taken& taken) {
        return taken.notice;
    }
    return std::nullopt;
}

}  // namespace server
