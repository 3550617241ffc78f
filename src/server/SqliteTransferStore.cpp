#include "server/SqliteTransferStore.h"

#include <pthread.h>

namespace server {

// Found through the index on the hash's prefix, whose expression must be written as indexed. The full
// hash is compared as `+code_hash`: a plain `code_hash = ?1` would let SQLite put ?1 into the prefix
// term as well (it propagates constants), leaving nothing the index matches and scanning the table.
const char* const SqliteTransferStore::kFindSql =
    "SELECT name, date_text, expires_at, consumed_at, id FROM transfers "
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

bool SqliteTransferStore::insert(const TransferUpload& upload) {
    Pending mine{&upload};
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(&mine);
        if (queue_.size() == 1) writerWake_.notify_one();
    }
    mine.answered.acquire();
    if (mine.error) std::rethrow_exception(mine.error);
    return mine.inserted;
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
                    "expires_at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
            }
            SqliteTransaction transaction(db, *begin_, *commit_);
            base::SqliteStatement& insert = *insert_;
            for (Pending* pending : batch) {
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
                pending->inserted = sqlite3_changes(db) == 1;
                insert.reset();
            }
            transaction.commit();
        });
    } catch (...) {
        // Nothing of the batch was stored; every upload in it hears so.
        for (Pending* pending : batch) {
            pending->inserted = false;
            pending->error = std::current_exception();
        }
    }
}

SqliteTransferStore::CommitCounts SqliteTransferStore::commitCounts() {
    std::lock_guard lock(queueMutex_);
    return counts_;
}

TransferRestore SqliteTransferStore::consume(const std::string& app, const std::string& codeHash,
                                             int64_t now) {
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
                                   "WHERE id = ?");
        mark.bind(1, now).bind(2, find.integer(4));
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
