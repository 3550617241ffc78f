#include "server/SqliteTransaction.h"

#include "base/SqliteStatement.h"
#include "server/SqliteDatabase.h"

namespace server {
namespace {

// Runs a kept statement once and leaves it ready for the next time, also when it fails.
void stepKept(base::SqliteStatement& statement) {
    struct Reset {
        base::SqliteStatement& statement;
        ~Reset() { statement.reset(); }
    } reset{statement};
    statement.step();
}

}  // namespace

SqliteTransaction::SqliteTransaction(sqlite3* db, bool immediate) : db_(db) {
    SqliteDatabase::exec(db_, immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqliteTransaction::SqliteTransaction(sqlite3* db, base::SqliteStatement& begin, base::SqliteStatement& commit)
    : db_(db), commit_(&commit) {
    stepKept(begin);
}

SqliteTransaction::~SqliteTransaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
    if (commit_)
        stepKept(*commit_);
    else
        SqliteDatabase::exec(db_, "COMMIT");
    done_ = true;
}

}  // namespace server
