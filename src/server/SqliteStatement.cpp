/*
 * Wraps SQLite's prepare, bind, step and column calls, throwing the connection's message when one
 * of the first three fails. Parameters count from 1 but columns from 0, and columns are read only
 * after step() returned true.
 */
#include "server/SqliteStatement.h"

namespace server {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        throw SqliteError(std::string("cannot prepare statement: ") + sqlite3_errmsg(db));
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before
    // step().
    if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        throw SqliteError(std::string("cannot bind: ") + sqlite3_errmsg(db_));
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
        throw SqliteError(std::string("cannot bind: ") + sqlite3_errmsg(db_));
    }
    return *this;
}

bool SqliteStatement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteError(std::string("statement failed: ") + sqlite3_errmsg(db_));
}

std::string SqliteStatement::text(int column) const {
    // Fetched before the byte count, because this call may convert the value to UTF-8 and so
    // change its length.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // SQL NULL reads as an empty string; isNull() tells the two apart.
    if (data == nullptr) return {};
    return std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace server
