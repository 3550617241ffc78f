/*
 * Wraps the life of one prepared statement: the constructor compiles it, bind fills its
 * parameters, step moves through the rows, and reset readies it for new values. Bind calls return
 * the statement so they can be chained. SQLite counts parameters from 1 but columns from 0.
 */
#include "base/SqliteStatement.h"

namespace base {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    // Throwing here skips the destructor, but nothing leaks, since SQLite leaves stmt_ null when
    // preparing fails.
    if (rc != SQLITE_OK) fail("cannot prepare statement", rc);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

void SqliteStatement::fail(const char* what, int rc) const {
    throw SqliteError(std::string(what) + ": " + sqlite3_errmsg(db_), rc);
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before step
    // runs.
    const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) fail("cannot bind", rc);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) fail("cannot bind", rc);
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    const int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) fail("cannot bind", rc);
    return *this;
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail("statement failed", rc);
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string SqliteStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // SQL NULL reads as an empty string; use isNull to tell the two apart.
    if (data == nullptr) return {};
    return std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

bool SqliteStatement::isNull(int column) const {
    return type(column) == SQLITE_NULL;
}

int SqliteStatement::type(int column) const {
    return sqlite3_column_type(stmt_, column);
}

}  // namespace base
