#pragma once
// A prepared SQLite statement with typed binds and column reads; every failure is a SqliteError that
// carries SQLite's (extended) result code, so a caller can tell a damaged file from a busy one.
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace base {

class SqliteError : public std::runtime_error {
public:
    explicit SqliteError(const std::string& message, int code = SQLITE_ERROR)
        : std::runtime_error(message), code_(code) {}
    // SQLite's result code of the failure (extended when the connection has them switched on).
    int code() const { return code_; }

private:
    int code_;
};

// One prepared statement; finalised when it goes out of scope.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, int64_t value);
    SqliteStatement& bindNull(int index);
    // Advances; true while there is a row to read.
    bool step();
    // Makes the statement ready to run again, with no values bound.
    void reset();
    std::string text(int column) const;
    int64_t integer(int column) const;
    bool isNull(int column) const;
    // SQLITE_INTEGER, SQLITE_TEXT, SQLITE_NULL, ... of a column of the current row.
    int type(int column) const;

private:
    [[noreturn]] void fail(const char* what, int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace base
