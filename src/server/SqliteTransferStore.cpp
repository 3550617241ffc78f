#include "server/SqliteTransferStore.h"

namespace server {

bool SqliteTransferStore::insert(const TransferUpload& upload) {
    return database_.withWriter([&](sqlite3* db) {
        base::SqliteStatement insert(db,
                               "INSERT INTO transfers (code_hash, app, user_id, name, date_text, created_at, "
                               "expires_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (code_hash) DO NOTHING");
        insert.bind(1, upload.codeHash)
            .bind(2, upload.app)
            .bind(3, upload.userId)
            .bind(4, upload.name)
            .bind(5, upload.dateText)
            .bind(6, upload.createdAt)
            .bind(7, upload.expiresAt);
        insert.step();  // autocommit: with synchronous=FULL the row is on disk when this returns
        return sqlite3_changes(db) == 1;
    });
}

TransferRestore SqliteTransferStore::consume(const std::string& app, const std::string& codeHash,
                                             int64_t now) {
    return database_.withWriter([&](sqlite3* db) {
        // The lookup and the marking are one write transaction: two restores of one code (from this
        // process or another on the same file) cannot both see it unused.
        SqliteTransaction transaction(db);
        TransferRestore result;
        base::SqliteStatement find(db,
                             "SELECT name, date_text, expires_at, consumed_at FROM transfers "
                             "WHERE code_hash = ? AND app = ?");
        find.bind(1, codeHash).bind(2, app);
        if (!find.step()) {
            result.status = TransferRestore::Status::Unknown;
            return result;
        }
        if (!find.isNull(3)) {
            result.status = TransferRestore::Status::AlreadyUsed;
            return result;
        }
        if (find.integer(2) <= now || find.isNull(1)) {
            result.status = TransferRestore::Status::Expired;
            return result;
        }
        result.name = find.text(0);
        result.dateText = find.text(1);
        // The save leaves the server with its restore; only the spent hash stays, to answer "used".
        base::SqliteStatement mark(db,
                             "UPDATE transfers SET consumed_at = ?, name = NULL, date_text = NULL "
                             "WHERE code_hash = ?");
        mark.bind(1, now).bind(2, codeHash);
        mark.step();
        transaction.commit();
        result.status = TransferRestore::Status::Restored;
        return result;
    });
}

void SqliteTransferStore::purge(int64_t now, int64_t forgetBefore) {
    database_.withWriter([&](sqlite3* db) {
        SqliteTransaction transaction(db);
        base::SqliteStatement clear(db,
                              "UPDATE transfers SET name = NULL, date_text = NULL "
                              "WHERE expires_at <= ? AND date_text IS NOT NULL");
        clear.bind(1, now);
        clear.step();
        base::SqliteStatement forget(db, "DELETE FROM transfers WHERE expires_at < ?");
        forget.bind(1, forgetBefore);
        forget.step();
        transaction.commit();
    });
}

int64_t SqliteTransferStore::countSaves() {
    return database_.withReader([](sqlite3* db) {
        base::SqliteStatement count(db, "SELECT COUNT(*) FROM transfers WHERE date_text IS NOT NULL");
        count.step();
        return count.integer(0);
    });
}

}  // namespace server
