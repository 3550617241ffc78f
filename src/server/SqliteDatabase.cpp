#include "server/SqliteDatabase.h"

#include "server/Schema.h"

namespace server {
namespace {

int64_t singleInteger(sqlite3* db, const char* sql) {
    base::SqliteStatement query(db, sql);
    return query.step() ? query.integer(0) : 0;
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
    try {
        writer_ = open(path);
        exec(writer_, "PRAGMA journal_mode = WAL");
        exec(writer_, "PRAGMA synchronous = FULL");
        migrate();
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

void SqliteDatabase::migrate() {
    // BEGIN IMMEDIATE: a second process opening the file at the same moment waits for this one.
    SqliteTransaction transaction(writer_);
    exec(writer_, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int64_t found = 0;
    if (singleInteger(writer_, "SELECT COUNT(*) FROM schema_version") == 0) {
        // Files from before the version table hold version 1 when they have the transfers table.
        found = singleInteger(
            writer_, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'transfers'");
        exec(writer_, found ? "INSERT INTO schema_version (version) VALUES (1)"
                            : "INSERT INTO schema_version (version) VALUES (0)");
    } else {
        found = singleInteger(writer_, "SELECT version FROM schema_version");
    }
    Schema::checkNotNewer(static_cast<int>(found));
    const auto& steps = Schema::steps(Schema::Dialect::Sqlite);
    for (int version = static_cast<int>(found) + 1; version <= Schema::VERSION; ++version) {
        exec(writer_, steps[static_cast<size_t>(version) - 1].c_str());
    }
    const std::string record = "UPDATE schema_version SET version = " + std::to_string(Schema::VERSION) +
                               "; PRAGMA user_version = " + std::to_string(Schema::VERSION);
    if (found < Schema::VERSION) exec(writer_, record.c_str());
    transaction.commit();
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
