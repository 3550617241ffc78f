#include "server/PgTransferStore.h"

#include <pthread.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace server {
namespace {

// The most quota a counter takes at a time, and the share of what is left it takes near the cap.
constexpr int64_t kQuotaMost = 1000;
constexpr int64_t kQuotaShare = 256;
// The hourly purge may rightly take longer than a request's statement.
constexpr int kPurgeSeconds = 600;
// Writer threads: enough that the database works on several batches at once (one statement runs on
// one of its cores), few enough that the batches stay large under load.
constexpr int kWriters = 4;
// The most uploads in one statement.
constexpr size_t kBatchMost = 256;

// One statement, committed on its own: the places on the connection's counter and the rows, or
// neither. `placed` without every hash in `stored`: a hash was taken (those places are given back).
constexpr const char* kInsertSql = R"sql(
WITH place AS (
    UPDATE save_shards SET used = used + $9 WHERE id = $8 AND used + $9 <= quota RETURNING id
), stored AS (
    INSERT INTO transfers (code_hash, app, user_id, name, date_text, created_at, expires_at, shard)
    SELECT u.code_hash, u.app, u.user_id, u.name, u.date_text, u.created_at, u.expires_at, place.id
    FROM place, unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::bigint[], $7::bigint[])
        AS u(code_hash, app, user_id, name, date_text, created_at, expires_at)
    ON CONFLICT (code_hash) DO NOTHING
    RETURNING code_hash
)
SELECT (SELECT COUNT(*) FROM place), (SELECT string_agg(code_hash, ',') FROM stored)
)sql";

// A PostgreSQL array literal of texts: each element quoted, quotes and backslashes escaped.
template <class Get>
std::string textArray(const std::vector<const TransferUpload*>& uploads, Get get) {
    std::string out = "{";
    for (const TransferUpload* upload : uploads) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (char c : std::string(get(*upload))) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

template <class Get>
std::string numberArray(const std::vector<const TransferUpload*>& uploads, Get get) {
    std::string out = "{";
    for (const TransferUpload* upload : uploads) {
        if (out.size() > 1) out += ',';
        out += std::to_string(get(*upload));
    }
    return out + "}";
}

}  // namespace

PgTransferStore::PgTransferStore(PgDatabase& database) : database_(database) {
    for (int i = 0; i < kWriters; ++i) {
        writers_.emplace_back([this] {
            pthread_setname_np(pthread_self(), "store-writer");
            writeLoop();
        });
    }
}

PgTransferStore::~PgTransferStore() {
    {
        std::lock_guard lock(queueMutex_);
        stop_ = true;
    }
    writerWake_.notify_all();
    for (auto& writer : writers_) writer.join();
}

TransferStore::Insert PgTransferStore::insert(const TransferUpload& upload, int64_t maxSaves) {
    Pending mine{&upload, maxSaves};
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(&mine);
        // An idle writer is woken for the first upload waiting; those after it join its batch or, when
        // it has gone, the batch a writer takes next.
        if (queue_.size() == 1) writerWake_.notify_one();
    }
    mine.answered.acquire();
    if (mine.error) std::rethrow_exception(mine.error);
    return mine.result;
}

void PgTransferStore::writeLoop() {
    std::unique_lock lock(queueMutex_);
    while (true) {
        // Whatever waits is written at once; what comes while it commits goes to the next free writer.
        writerWake_.wait(lock, [&] { return !queue_.empty() || stop_; });
        if (queue_.empty()) return;  // stopping, and everything was written
        const size_t take = std::min(queue_.size(), kBatchMost);
        Batch batch(queue_.begin(), queue_.begin() + static_cast<long>(take));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(take));
        const bool more = !queue_.empty();
        lock.unlock();
        if (more) writerWake_.notify_one();
        try {
            writeBatch(batch);
        } catch (...) {
            // Nothing of the batch is known stored; every upload in it hears so.
            for (Pending* pending : batch) pending->error = std::current_exception();
        }
        for (Pending* pending : batch) pending->answered.release();  // the waiter may be gone right after
        lock.lock();
    }
}

bool PgTransferStore::place(PgConnection& db, const Batch& batch, size_t count, int shard) {
    std::vector<const TransferUpload*> uploads;
    for (size_t i = 0; i < count; ++i) uploads.push_back(batch[i]->upload);
    PgResult result =
        db.exec(kInsertSql, {textArray(uploads, [](const TransferUpload& u) { return u.codeHash; }),
                             textArray(uploads, [](const TransferUpload& u) { return u.app; }),
                             textArray(uploads, [](const TransferUpload& u) { return u.userId; }),
                             textArray(uploads, [](const TransferUpload& u) { return u.name; }),
                             textArray(uploads, [](const TransferUpload& u) { return u.dateText; }),
                             numberArray(uploads, [](const TransferUpload& u) { return u.createdAt; }),
                             numberArray(uploads, [](const TransferUpload& u) { return u.expiresAt; }),
                             pgInt(shard), pgInt(static_cast<int64_t>(count))});
    if (result.integer(0, 0) == 0) return false;  // the counter has no room for them all
    // Each hash stored belongs to one upload: of two in one batch with the same hash only the first
    // got its row.
    std::unordered_multiset<std::string> stored;
    if (!result.isNull(0, 1)) {
        const std::string list = result.text(0, 1);
        for (size_t start = 0; start <= list.size();) {
            const size_t comma = std::min(list.find(',', start), list.size());
            stored.insert(list.substr(start, comma - start));
            start = comma + 1;
        }
    }
    std::vector<const TransferUpload*> taken;
    for (size_t i = 0; i < count; ++i) {
        auto mine = stored.find(batch[i]->upload->codeHash);
        batch[i]->result = mine != stored.end() ? Insert::Stored : Insert::Taken;
        if (mine != stored.end()) {
            stored.erase(mine);
        } else {
            taken.push_back(batch[i]->upload);
        }
    }
    if (taken.empty()) return true;
    db.exec("UPDATE save_shards SET used = used - $1 WHERE id = $2",
            {pgInt(static_cast<int64_t>(taken.size())), pgInt(shard)});
    // A hash is 256 random-looking bits: one that is taken with this very upload's contents is this
    // upload, committed by an attempt whose answer was lost with its connection.
    PgResult found = db.exec(
        "SELECT code_hash, user_id, name, date_text, created_at FROM transfers WHERE code_hash = "
        "ANY($1::text[])",
        {textArray(taken, [](const TransferUpload& u) { return u.codeHash; })});
    std::unordered_map<std::string, int> rows;
    for (int r = 0; r < found.rows(); ++r) rows.emplace(found.text(r, 0), r);
    for (size_t i = 0; i < count; ++i) {
        const TransferUpload& upload = *batch[i]->upload;
        auto row = rows.find(upload.codeHash);
        if (batch[i]->result == Insert::Taken && row != rows.end() &&
            found.text(row->second, 1) == upload.userId && found.text(row->second, 2) == upload.name &&
            found.text(row->second, 3) == upload.dateText &&
            found.integer(row->second, 4) == upload.createdAt) {
            batch[i]->result = Insert::Stored;
        }
    }
    return true;
}

void PgTransferStore::writeBatch(const Batch& batch) {
    int64_t maxSaves = batch.front()->maxSaves;
    for (Pending* pending : batch) maxSaves = std::min(maxSaves, pending->maxSaves);
    const bool lowered = lastCap_.exchange(maxSaves) > maxSaves;
    // Run once more on a fresh connection should this one break: every result is set anew.
    database_.withConnection([&](PgConnection& db) {
        const int shard = db.saveShard();
        if (!lowered && place(db, batch, batch.size(), shard)) return;
        // The counter's quota is short: more from the budget, in one transaction with the uploads so
        // that no other connection can take the places in between.
        PgDatabase::inTransaction(db, PgDatabase::Isolation::ReadCommitted, [&](PgConnection& tx) {
            const int64_t wanted = static_cast<int64_t>(batch.size());
            // The budget's row lock makes one connection at a time hand out or take back quota; quotas
            // change nowhere else, so while it is held their sum stands still.
            int64_t granted =
                tx.exec("SELECT granted FROM save_budget WHERE id = 1 FOR UPDATE").integer(0, 0);
            auto roomOf = [&] {
                return tx.exec("SELECT quota - used FROM save_shards WHERE id = $1", {pgInt(shard)})
                    .integer(0, 0);
            };
            int64_t room = roomOf();
            if (granted + (wanted - room) > maxSaves || lowered) {
                // Not enough left to hand out: every counter gives back what it holds unused (waiting,
                // where uploads are counting on it, for them), and the budget is what is really used.
                tx.exec("UPDATE save_shards SET quota = used WHERE quota > used");
                granted = tx.exec("SELECT COALESCE(SUM(quota), 0) FROM save_shards").integer(0, 0);
                tx.exec("UPDATE save_budget SET granted = $1 WHERE id = 1", {pgInt(granted)});
                room = roomOf();
            }
            const int64_t left = maxSaves - granted;
            const int64_t take = std::min(
                left, std::max(wanted - room, std::clamp<int64_t>(left / kQuotaShare, 0, kQuotaMost)));
            if (take > 0) {
                tx.exec("UPDATE save_budget SET granted = granted + $1 WHERE id = 1", {pgInt(take)});
                tx.exec("UPDATE save_shards SET quota = quota + $1 WHERE id = $2",
                        {pgInt(take), pgInt(shard)});
                room += take;
            }
            const size_t placing = static_cast<size_t>(std::clamp<int64_t>(room, 0, wanted));
            for (size_t i = placing; i < batch.size(); ++i) batch[i]->result = Insert::Full;
            // Placed now, but for another connection sharing this counter in between (then fewer fit).
            for (size_t count = placing; count > 0; --count) {
                if (place(tx, batch, count, shard)) return;
                batch[count - 1]->result = Insert::Full;
            }
        });
    });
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
