#pragma once
// A transaction that rolls back unless committed, so an error part-way leaves nothing behind.
#include <sqlite3.h>

namespace server {

// Begins a transaction on construction; rolls back unless commit() was called.
class SqliteTransaction {
public:
    explicit SqliteTransaction(sqlite3* db, bool immediate = true);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void commit();

private:
    sqlite3* db_;
    bool done_ = false;
};

}  // namespace server
