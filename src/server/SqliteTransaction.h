#pragma once
// A transaction that rolls back unless committed, so an error part-way leaves nothing behind.
#include <sqlite3.h>

namespace base {
class SqliteStatement;
}

namespace server {

// Begins a transaction on construction; rolls back unless commit() was called.
class SqliteTransaction {
public:
    explicit SqliteTransaction(sqlite3* db, bool immediate = true);
    // The same with the caller's prepared BEGIN IMMEDIATE and COMMIT, for a writer running many short
    // transactions (compiling the two anew each time is a noticeable part of its time).
    SqliteTransaction(sqlite3* db, base::SqliteStatement& begin, base::SqliteStatement& commit);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void commit();

private:
    sqlite3* db_;
    base::SqliteStatement* commit_ = nullptr;
    bool done_ = false;
};

}  // namespace server
