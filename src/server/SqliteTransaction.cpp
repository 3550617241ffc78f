#include "server/SqliteTransaction.h"

#include "server/SqliteDatabase.h"

namespace server {

SqliteTransaction::SqliteTransaction(sqlite3* db, bool immediate) : db_(db) {
    SqliteDatabase::exec(db_, immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqliteTransaction::~SqliteTransaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
    SqliteDatabase::exec(db_, "COMMIT");
    done_ = true;
}

}  // namespace server
