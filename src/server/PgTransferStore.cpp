#include "server/PgTransferStore.h"

#include <algorithm>

namespace server {
namespace {

// The most quota a counter takes at a time, and the share of what is left it takes near the cap.
constexpr int64_t kQuotaMost = 1000;
constexpr int64_t kQuotaShare = 256;
// The hourly purge may rightly take longer than a request's statement.
constexpr int kPurgeSeconds = 600;

// One statement, committed on its own: the place on the connection's counter and the row, or neither.
// The answer waits for the commit, and the database flushes the commits of all connections waiting at
// one moment together. `counted` without `stored`: the hash was taken (the place is given back).
constexpr const char* kInsertSql = R"sql(
WITH place AS (
    UPDATE save_shards SET used = used + 1 WHERE id = $8 AND used < quota RETURNING id
), stored AS (
    INSERT INTO transfers (code_hash, app, user_id, name, date_text, created_at, expires_at, shard)
    SELECT $1, $2, $3, $4, $5, $6, $7, id FROM place
    ON CONFLICT (code_hash) DO NOTHING
    RETURNING 1
)
SELECT (SELECT COUNT(*) FROM place), (SELECT COUNT(*) FROM stored)
)sql";

}  // namespace

TransferStore::Insert PgTransferStore::insert(const TransferUpload& upload, int64_t maxSaves) {
    const bool lowered = lastCap_.exchange(maxSaves) > maxSaves;
    return database_.withConnection([&](PgConnection& db) {
        const int shard = db.saveShard();
        std::optional<Insert> done;
        if (!lowered) done = place(db, upload, shard);
        if (done) return *done;
        // The counter's quota is used up: more from the budget, in one transaction with the upload so
        // that no other connection can take the place in between.
        return PgDatabase::inTransaction(db, PgDatabase::Isolation::ReadCommitted, [&](PgConnection& tx) {
            // The budget's row lock makes one connection at a time hand out or take back quota; quotas
            // change nowhere else, so while it is held their sum stands still.
            int64_t granted =
                tx.exec("SELECT granted FROM save_budget WHERE id = 1 FOR UPDATE").integer(0, 0);
            if (granted >= maxSaves || lowered) {
                // Nothing left to hand out: every counter gives back what it holds unused (waiting, where
                // an upload is counting on it, for that upload), and the budget is what is really used.
                tx.exec("UPDATE save_shards SET quota = used WHERE quota > used");
                granted = tx.exec("SELECT COALESCE(SUM(quota), 0) FROM save_shards").integer(0, 0);
                tx.exec("UPDATE save_budget SET granted = $1 WHERE id = 1", {pgInt(granted)});
            }
            while (true) {
                const int64_t left = maxSaves - granted;
                if (left <= 0) return place(tx, upload, shard).value_or(Insert::Full);
                const int64_t take = std::clamp<int64_t>(left / kQuotaShare, 1, kQuotaMost);
                tx.exec("UPDATE save_budget SET granted = granted + $1 WHERE id = 1", {pgInt(take)});
                tx.exec("UPDATE save_shards SET quota = quota + $1 WHERE id = $2",
                        {pgInt(take), pgInt(shard)});
                granted += take;
                // Normally placed now; again only when another connection shares this counter.
                if (auto placed = place(tx, upload, shard)) return *placed;
            }
        });
    });
}

std::optional<TransferStore::Insert> PgTransferStore::place(PgConnection& db, const TransferUpload& upload,
                                                            int shard) {
    PgResult result =
        db.exec(kInsertSql, {upload.codeHash, upload.app, upload.userId, upload.name, upload.dateText,
                             pgInt(upload.createdAt), pgInt(upload.expiresAt), pgInt(shard)});
    if (result.integer(0, 1) == 1) return Insert::Stored;
    if (result.integer(0, 0) == 0) return std::nullopt;  // no place on this counter
    db.exec("UPDATE save_shards SET used = used - 1 WHERE id = $1", {pgInt(shard)});
    // A hash is 256 random-looking bits: one that is taken with this very upload's contents is this
    // upload, committed by an attempt whose answer was lost with its connection.
    PgResult taken = db.exec(
        "SELECT 1 FROM transfers WHERE code_hash = $1 AND user_id = $2 AND name = $3 AND date_text = $4 AND "
        "created_at = $5",
        {upload.codeHash, upload.userId, upload.name, upload.dateText, pgInt(upload.createdAt)});
    return taken.rows() == 1 ? Insert::Stored : Insert::Taken;
}

TransferRestore PgTransferStore::consume(const std::string& app, const std::string& codeHash,
                                         const std::string& userId, int64_t now) {
    return database_.transaction(PgDatabase::Isolation::ReadCommitted, [&](PgConnection& db) {
        // The row lock holds a second restore of the code (on any instance) until this one commits;
        // it then reads the code as used.
        TransferRestore result;
        PgResult row = db.exec(
            "SELECT name, date_text, expires_at, consumed_at, restored_by, shard FROM transfers "
            "WHERE code_hash = $1 AND app = $2 FOR UPDATE",
            {codeHash, app});
        if (row.rows() == 0) {
            result.status = TransferRestore::Status::Unknown;
            return result;
        }
        if (!row.isNull(0, 3)) {
            // Spent; only the device that spent it, asking again soon, gets the save once more.
            const bool again = !userId.empty() && !row.isNull(0, 4) && row.text(0, 4) == userId &&
                               now < row.integer(0, 3) + REPEAT_SECONDS && !row.isNull(0, 1);
            if (!again) {
                result.status = TransferRestore::Status::AlreadyUsed;
                return result;
            }
            result.status = TransferRestore::Status::Repeated;
            result.name = row.text(0, 0);
            result.dateText = row.text(0, 1);
            return result;
        }
        if (row.integer(0, 2) <= now || row.isNull(0, 1)) {
            result.status = TransferRestore::Status::Expired;
            return result;
        }
        result.name = row.text(0, 0);
        result.dateText = row.text(0, 1);
        // The save no longer counts against the cap. It stays for a repeat by the same device (a device
        // that gave no user id cannot repeat, so its save leaves at once); the spent hash stays to
        // answer "used".
        const PgParam restoredBy = userId.empty() ? PgParam() : PgParam(userId);
        db.exec(
            "UPDATE transfers SET consumed_at = $1, restored_by = $2, shard = NULL, "
            "name = CASE WHEN $2::text IS NULL THEN NULL ELSE name END, "
            "date_text = CASE WHEN $2::text IS NULL THEN NULL ELSE date_text END WHERE code_hash = $3",
            {pgInt(now), restoredBy, codeHash});
        if (!row.isNull(0, 5))
            db.exec("UPDATE save_shards SET used = used - 1 WHERE id = $1", {pgInt(row.integer(0, 5))});
        result.status = TransferRestore::Status::Restored;
        return result;
    });
}

void PgTransferStore::purge(int64_t now, int64_t forgetBefore) {
    database_.transaction(PgDatabase::Isolation::ReadCommitted, [&](PgConnection& db) {
        PgConnection::LongerStatements longer(db, kPurgeSeconds);
        // Expired saves go, and their places go back to the counters that counted them.
        db.exec(R"sql(
WITH cleared AS (
    UPDATE transfers t SET name = NULL, date_text = NULL, shard = NULL
    FROM (SELECT code_hash, shard FROM transfers
          WHERE expires_at <= $1 AND consumed_at IS NULL AND date_text IS NOT NULL FOR UPDATE) old
    WHERE t.code_hash = old.code_hash
    RETURNING old.shard
)
UPDATE save_shards s SET used = s.used - c.n
FROM (SELECT shard, COUNT(*) AS n FROM cleared WHERE shard IS NOT NULL GROUP BY shard) c
WHERE s.id = c.shard
)sql",
                {pgInt(now)});
        // Restored saves leave once their device can no longer ask again.
        db.exec(
            "UPDATE transfers SET name = NULL, date_text = NULL "
            "WHERE consumed_at <= $1 AND consumed_at IS NOT NULL AND date_text IS NOT NULL",
            {pgInt(now - REPEAT_SECONDS)});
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
        return db.exec("SELECT COALESCE(SUM(used), 0) FROM save_shards").integer(0, 0);
    });
}

void PgTransferStore::checkWritable() {
    // A committed change of nothing: it is written to the database's log and flushed like an upload.
    database_.withConnection(
        [&](PgConnection& db) { db.exec("UPDATE maintenance SET due_at = due_at WHERE job = 'purge'"); });
}

}  // namespace server
