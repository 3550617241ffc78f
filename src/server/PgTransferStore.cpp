#include "server/PgTransferStore.h"

namespace server {

bool PgTransferStore::insert(const TransferUpload& upload) {
    // One statement, committed on its own: the answer waits for the commit, and the database flushes
    // the commits of all connections waiting at one moment together.
    return database_.withConnection([&](PgConnection& db) {
        return db.exec(
                     "INSERT INTO transfers (code_hash, app, user_id, name, date_text, created_at, "
                     "expires_at) "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (code_hash) DO NOTHING",
                     {upload.codeHash, upload.app, upload.userId, upload.name, upload.dateText,
                      pgInt(upload.createdAt), pgInt(upload.expiresAt)})
                   .affected() == 1;
    });
}

TransferRestore PgTransferStore::consume(const std::string& app, const std::string& codeHash, int64_t now) {
    return database_.transaction(PgDatabase::Isolation::ReadCommitted, [&](PgConnection& db) {
        // The row lock holds a second restore of the code (on any instance) until this one commits;
        // it then reads the code as used.
        TransferRestore result;
        PgResult row = db.exec(
            "SELECT name, date_text, expires_at, consumed_at FROM transfers WHERE code_hash = $1 AND app = "
            "$2 "
            "FOR UPDATE",
            {codeHash, app});
        if (row.rows() == 0) {
            result.status = TransferRestore::Status::Unknown;
        } else if (!row.isNull(0, 3)) {
            result.status = TransferRestore::Status::AlreadyUsed;
        } else if (row.integer(0, 2) <= now || row.isNull(0, 1)) {
            result.status = TransferRestore::Status::Expired;
        } else {
            result.name = row.text(0, 0);
            result.dateText = row.text(0, 1);
            // The save leaves the server with its restore; only the spent hash stays, to answer "used".
            db.exec(
                "UPDATE transfers SET consumed_at = $1, name = NULL, date_text = NULL WHERE code_hash = $2",
                {pgInt(now), codeHash});
            result.status = TransferRestore::Status::Restored;
        }
        return result;
    });
}

void PgTransferStore::purge(int64_t now, int64_t forgetBefore) {
    database_.transaction(PgDatabase::Isolation::ReadCommitted, [&](PgConnection& db) {
        db.exec(
            "UPDATE transfers SET name = NULL, date_text = NULL WHERE expires_at <= $1 AND date_text IS NOT "
            "NULL",
            {pgInt(now)});
        db.exec("DELETE FROM transfers WHERE expires_at < $1", {pgInt(forgetBefore)});
    });
}

bool PgTransferStore::claimPurge(int64_t now, int64_t nextDue) {
    // One conditional update: of instances claiming at once, the row lock lets exactly one see it due.
    return database_.withConnection([&](PgConnection& db) {
        return db.exec("UPDATE maintenance SET due_at = $2 WHERE job = 'purge' AND due_at <= $1",
                       {pgInt(now), pgInt(nextDue)})
                   .affected() == 1;
    });
}

int64_t PgTransferStore::countSaves() {
    return database_.withConnection([&](PgConnection& db) {
        return db.exec("SELECT COUNT(*) FROM transfers WHERE date_text IS NOT NULL").integer(0, 0);
    });
}

}  // namespace server
