/*
 * Reads and changes the notices table, whose rows are unique by app, language and id. Listing uses
 * the reading connection, so it need not wait for a write in progress; adding and removing hold
 * the writing one and are on disk when they return. Single and bulk adds share one insert, which
 * reports a duplicate as a result, not an error.
 */
#include "server/SqliteNoticeStore.h"

namespace server {
namespace {

// readNotice() reads these columns by number, so both orders must match; the trailing space lets a
// WHERE clause follow.
constexpr const char* kColumns = "SELECT app, lang, id, text, link_url, image_url FROM notices ";

Notice readNotice(const base::SqliteStatement& row) {
    return Notice{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5)};
}

bool insertNotice(sqlite3* db, const Notice& notice) {
    base::SqliteStatement insert(db,
                                 "INSERT INTO notices (app, lang, id, text, link_url, image_url) "
                                 "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (app, lang, id) DO NOTHING");
    insert.bind(1, notice.app)
        .bind(2, notice.lang)
        .bind(3, notice.id)
        .bind(4, notice.text)
        .bind(5, notice.linkUrl)
        .bind(6, notice.imageUrl);
    insert.step();
    // A key conflict inserts nothing and leaves the count at 0, so false means the notice was
    // already there.
    return sqlite3_changes(db) == 1;
}

}  // namespace

std::vector<Notice> SqliteNoticeStore::list(const std::string& app, const std::string& lang) {
    return database_.withReader([&](sqlite3* db) {
        base::SqliteStatement query(db,
                                    std::string(kColumns) + "WHERE app = ? AND lang = ? ORDER BY position");
        query.bind(1, app).bind(2, lang);
        std::vector<Notice> notices;
        while (query.step()) notices.push_back(readNotice(query));
        return notices;
    });
}

std::vector<Notice> SqliteNoticeStore::listAll(const std::optional<std::string>& app,
                                               const std::optional<std::string>& lang) {
    return database_.withReader([&](sqlite3* db) {
        base::SqliteStatement query(db, std::string(kColumns) +
                                            "WHERE (?1 IS NULL OR app = ?1) AND (?2 IS NULL OR lang = ?2) "
                                            "ORDER BY app, lang, position");
        // An unbound parameter is NULL in SQLite, so leaving one out turns its filter off.
        if (app) query.bind(1, *app);
        if (lang) query.bind(2, *lang);
        std::vector<Notice> notices;
        while (query.step()) notices.push_back(readNotice(query));
        return notices;
    });
}

bool SqliteNoticeStore::add(const Notice& notice) {
    return database_.withWriter([&](sqlite3* db) { return insertNotice(db, notice); });
}

bool SqliteNoticeStore::remove(const std::string& app, const std::string& lang, const std::string& id) {
    return database_.withWriter([&](sqlite3* db) {
        base::SqliteStatement erase(db, "DELETE FROM notices WHERE app = ? AND lang = ? AND id = ?");
        erase.bind(1, app).bind(2, lang).bind(3, id);
        erase.step();
        return sqlite3_changes(db) == 1;
    });
}

std::optional<Notice> SqliteNoticeStore::addAll(const std::vector<Notice>& notices) {
    return database_.withWriter([&](sqlite3* db) -> std::optional<Notice> {
        SqliteTransaction transaction(db);
        for (const Notice& notice : notices) {
            // If the second of three notices is a duplicate, the first is already inserted here;
            // returning without commit() takes it out again and names the second. A key repeated
            // within the list also counts as a duplicate.
            if (!insertNotice(db, notice)) return notice;  // rolls back
        }
        transaction.commit();
        return std::nullopt;
    });
}

}  // namespace server
