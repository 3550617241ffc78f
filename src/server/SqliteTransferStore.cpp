#include "server/SqliteTransferStore.h"

#include <pthread.h>

namespace server {

// Found through the index on the hash's prefix, whose expression must be written as indexed. The full
// hash is compared as `+code_hash`: a plain `code_hash = ?1` would let SQLite put ?1 into the prefix
// term as well (it propagates constants), leaving nothing the index matches and scanning the table.
const char* const SqliteTransferStore::kFindSql =
    "SELECT name, date_text, expires_at, consumed_at, id, restored_by, shard FROM transfers "
    "WHERE substr(code_hash, 1, 16) = substr(?1, 1, 16) AND +code_hash = ?1 AND app = ?2";

SqliteTransferStore::SqliteTransferStore(SqliteDatabase& database) : database_(database) {
    writer_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "store-writer");
        writeLoop();
    });
}

SqliteTransferStore::~SqliteTransferStore() {
    {
        std::lock_guard lock(queueMutex_);
        stop_ = true;
    }
    writerWake_.notify_one();
    writer_.join();
}

TransferStore::Insert SqliteTransferStore::insert(const TransferUpload& upload, int64_t maxSaves) {
    Pending mine{&upload, maxSaves};
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(&mine);
        if (queue_.size() == 1) writerWake_.notify_one();
    }
    mine.answered.acquire();
    if (mine.error) std::rethrow_exception(mine.error);
    return mine.result;
}

void SqliteTransferStore::writeLoop() {
    std::unique_lock lock(queueMutex_);
    while (true) {
        // Whatever waits is written at once, in one transaction; what arrives while it commits (and the
        // disk syncs) waits for the next. Nothing waits for a batch to fill.
        writerWake_.wait(lock, [&] { return !queue_.empty() || stop_; });
        if (queue_.empty()) break;  // stopping, and everything was written
        Batch batch;
        batch.swap(queue_);
        lock.unlock();
        commitBatch(batch);
        lock.lock();
        counts_.commits += 1;
        counts_.uploads += static_cast<int64_t>(batch.size());
        lock.unlock();
        finish(batch);
        lock.lock();
    }
}

void SqliteTransferStore::finish(const Batch& batch) {
    for (Pending* pending : batch) pending->answered.release();  // the waiter may be gone right after
}

void SqliteTransferStore::commitBatch(const Batch& batch) {
    try {
        database_.withWriter([&](sqlite3* db) {  // synchronous=FULL: on disk when the commit returns
            if (!insert_) {
                // Kept prepared, the transaction's own two statements too: compiling them anew for every
                // transaction was a noticeable part of the writer's time.
                begin_ = std::make_unique<base::SqliteStatement>(db, "BEGIN IMMEDIATE");
                commit_ = std::make_unique<base::SqliteStatement>(db, "COMMIT");
                insert_ = std::make_unique<base::SqliteStatement>(
                    db,
                    "INSERT INTO transfers (code_hash, app, user_id, name, date_text, created_at, "
                    "expires_at, "
                    "shard) VALUES (?, ?, ?, ?, ?, ?, ?, 0) ON CONFLICT DO NOTHING");
                readCount_ =
                    std::make_unique<base::SqliteStatement>(db, "SELECT used FROM save_shards WHERE id = 0");
                writeCount_ = std::make_unique<base::SqliteStatement>(
                    db, "UPDATE save_shards SET used = ? WHERE id = 0");
            }
            SqliteTransaction transaction(db, *begin_, *commit_);
            // Read under the write lock: no other process can store a save meanwhile.
            int64_t held = 0;
            {
                base::SqliteStatement& count = *readCount_;
                if (count.step()) held = count.integer(0);
                count.reset();
            }
            const int64_t before = held;
            base::SqliteStatement& insert = *insert_;
            for (Pending* pending : batch) {
                if (held >= pending->maxSaves) {
                    pending->result = Insert::Full;
                    continue;
                }
                const TransferUpload& upload = *pending->upload;
                insert.bind(1, upload.codeHash)
                    .bind(2, upload.app)
                    .bind(3, upload.userId)
                    .bind(4, upload.name)
                    .bind(5, upload.dateText)
                    .bind(6, upload.createdAt)
                    .bind(7, upload.expiresAt);
                insert.step();
                // 0: the hash (or its indexed prefix) is taken, also within the batch.
                const bool stored = sqlite3_changes(db) == 1;
                insert.reset();
                pending->result = stored ? Insert::Stored : Insert::Taken;
                if (stored) ++held;
            }
            if (held != before) {
                base::SqliteStatement& count = *writeCount_;
                count.bind(1, held);
                count.step();
                count.reset();
            }
            transaction.commit();
        });
    } catch (...) {
        // Nothing of the batch was stored; every upload in it hears so.
        for (Pending* pending : batch) {
            pending->result = Insert::Taken;
            pending->error = std::current_exception();
        }
    }
}

SqliteTransferStore::CommitCounts SqliteTransferStore::commitCounts() {
    std::lock_guard lock(queueMutex_);
    return counts_;
}

TransferRestore SqliteTransferStore::consume(const std::string& app, const std::string& codeHash,
                                             const std::string& userId, int64_t now) {
    return database_.withWriter([&](sqlite3* db) {
        // The lookup and the marking are one write transaction: two restores of one code (from this
        // process or another on the same file) cannot both see it unused.
        SqliteTransaction transaction(db);
        TransferRestore result;
        base::SqliteStatement find(db, kFindSql);
        find.bind(1, codeHash).bind(2, app);
        if (!find.step()) {
            result.status = TransferRestore::Status::Unknown;
            return result;
        }
        if (!find.isNull(3)) {
            // Spent; only the device that spent it, asking again soon, gets the save once more.
            const bool again = !userId.empty() && !find.isNull(5) && find.text(5) == userId &&
                               now < find.integer(3) + REPEAT_SECONDS && !find.isNull(1);
            if (!again) {
                result.status = TransferRestore::Status::AlreadyUsed;
                return result;
            }
            result.status = TransferRestore::Status::Repeated;
            result.name = find.text(0);
            result.dateText = find.text(1);
            return result;
        }
        if (find.integer(2) <= now || find.isNull(1)) {
            result.status = TransferRestore::Status::Expired;
            return result;
        }
        result.name = find.text(0);
        result.dateText = find.text(1);
        // The save no longer counts against the cap. It stays for a repeat by the same device (a device
        // that gave no user id cannot repeat, so its save leaves at once); the spent hash stays to
        // answer "used".
        base::SqliteStatement mark(
            db,
            "UPDATE transfers SET consumed_at = ?1, restored_by = ?2, shard = NULL, "
            "name = CASE WHEN ?2 IS NULL THEN NULL ELSE name END, "
            "date_text = CASE WHEN ?2 IS NULL THEN NULL ELSE date_text END WHERE id = ?3");
        mark.bind(1, now).bind(3, find.integer(4));
        if (userId.empty())
            mark.bindNull(2);
        else
            mark.bind(2, userId);
        mark.step();
        if (!find.isNull(6)) {
            base::SqliteStatement uncount(db, "UPDATE save_shards SET used = used - 1 WHERE id = ?");
            uncount.bind(1, find.integer(6));
            uncount.step();
        }
        transaction.commit();
        result.status = TransferRestore::Status::Restored;
        return result;
    });
}

void SqliteTransferStore::purge(int64_t now, int64_t forgetBefore) {
    database_.withWriter([&](sqlite3* db) {
        SqliteTransaction transaction(db);
        // Expired saves go, and their places go back to the count.
        constexpr const char* kExpired =
            "WHERE expires_at <= ?1 AND consumed_at IS NULL AND date_text IS NOT NULL";
        base::SqliteStatement counted(db, std::string("SELECT shard, COUNT(*) FROM transfers ") + kExpired +
                                              " AND shard IS NOT NULL GROUP BY shard");
        counted.bind(1, now);
        while (counted.step()) {
            base::SqliteStatement uncount(db, "UPDATE save_shards SET used = used - ?2 WHERE id = ?1");
            uncount.bind(1, counted.integer(0)).bind(2, counted.integer(1));
            uncount.step();
        }
        base::SqliteStatement clear(
            db, std::string("UPDATE transfers SET name = NULL, date_text = NULL, shard = NULL ") + kExpired);
        clear.bind(1, now);
        clear.step();
        // Restored saves leave once their device can no longer ask again.
        base::SqliteStatement held(
            db,
            "UPDATE transfers SET name = NULL, date_text = NULL "
            "WHERE consumed_at <= ? AND consumed_at IS NOT NULL AND date_text IS NOT NULL");
        held.bind(1, now - REPEAT_SECONDS);
        held.step();
        base::SqliteStatement forget(db, "DELETE FROM transfers WHERE expires_at < ?");
        forget.bind(1, forgetBefore);
        forget.step();
        transaction.commit();
    });
}

int64_t SqliteTransferStore::countSaves() {
    return database_.withReader([](sqlite3* db) {
        base::SqliteStatement count(db, "SELECT COALESCE(SUM(used), 0) FROM save_shards");
        count.step();
        return count.integer(0);
    });
}

void SqliteTransferStore::checkWritable() {
    // A committed change of nothing: written to the log and synced like an upload.
    database_.withWriter([](sqlite3* db) {
        SqliteTransaction transaction(db);
        SqliteDatabase::exec(db, "UPDATE maintenance SET due_at = due_at WHERE job = 'purge'");
        transaction.commit();
    });
}

bool SqliteTransferStore::claimPurge(int64_t now, int64_t nextDue) {
    return database_.withWriter([&](sqlite3* db) {
        base::SqliteStatement claim(db,
                                    "UPDATE maintenance SET due_at = ? WHERE job = 'purge' AND due_at <= ?");
        claim.bind(1, nextDue).bind(2, now);
        claim.step();
        return sqlite3_changes(db) == 1;
    });
}

}  // namespace server
