#include "server/SqliteDatabase.h"

namespace server {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS transfers (
    code_hash   TEXT PRIMARY KEY,
    app         TEXT NOT NULL,
    user_id     TEXT NOT NULL,
    name        TEXT,
    date_text   TEXT,
    created_at  INTEGER NOT NULL,
    expires_at  INTEGER NOT NULL,
    consumed_at INTEGER
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS transfers_by_expiry ON transfers (expires_at);
CREATE TABLE IF NOT EXISTS notices (
    position  INTEGER PRIMARY KEY AUTOINCREMENT,
    app       TEXT NOT NULL,
    lang      TEXT NOT NULL,
    id        TEXT NOT NULL,
    text      TEXT NOT NULL,
    link_url  TEXT NOT NULL DEFAULT '',
    image_url TEXT NOT NULL DEFAULT '',
    UNIQUE (app, lang, id)
);
PRAGMA user_version = 1;
)sql";

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
    try {
        writer_ = open(path);
        exec(writer_, "PRAGMA journal_mode = WAL");
        exec(writer_, "PRAGMA synchronous = FULL");
        {
            SqliteTransaction schema(writer_);
            exec(writer_, kSchema);
            schema.commit();
        }
        reader_ = open(path);
    } catch (...) {
        sqlite3_close_v2(reader_);
        sqlite3_close_v2(writer_);
        throw;
    }
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close_v2(reader_);
    sqlite3_close_v2(writer_);
}

sqlite3* SqliteDatabase::open(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw base::SqliteError("cannot open database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        exec(db, "PRAGMA synchronous = FULL");
        exec(db, "PRAGMA foreign_keys = ON");
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

void SqliteDatabase::exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw base::SqliteError("SQLite: " + text);
    }
}

}  // namespace server
