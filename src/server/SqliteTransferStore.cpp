#include "server/SqliteTransferStore.h"

#include <chrono>
#include <thread>

namespace server {
namespace {

// How long a commit waits for more uploads: while one arrived within the last kGatherQuiet, up to
// kGatherAtMost in all. Small beside the disk sync every commit costs.
constexpr auto kGatherQuiet = std::chrono::microseconds(150);
constexpr auto kGatherAtMost = std::chrono::milliseconds(2);

}  // namespace

bool SqliteTransferStore::insert(const TransferUpload& upload) {
    Pending mine{&upload};
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&mine);
    // Whoever finds no commit under way writes everything queued so far, its own upload included;
    // the others wait for that commit and, if theirs was not in it, one of them writes the next batch.
    while (!mine.done) {
        if (committing_) {
            committed_.wait(lock);
            continue;
        }
        committing_ = true;
        // Uploads answered by the last commit come back within moments (the clients send their next
        // one); waiting for them while the queue still grows lets one commit carry them all instead of
        // the clients splitting into two groups that commit in turn.
        const auto gatherUntil = std::chrono::steady_clock::now() + kGatherAtMost;
        for (size_t seen = queue_.size(); std::chrono::steady_clock::now() < gatherUntil;) {
            lock.unlock();
            std::this_thread::sleep_for(kGatherQuiet);
            lock.lock();
            if (queue_.size() == seen) break;
            seen = queue_.size();
        }
        std::vector<Pending*> batch;
        batch.swap(queue_);
        lock.unlock();
        commitBatch(batch);
        lock.lock();
        for (Pending* pending : batch) pending->done = true;
        counts_.uploads += static_cast<int64_t>(batch.size());
        counts_.commits += 1;
        committing_ = false;
        committed_.notify_all();
    }
    if (mine.error) std::rethrow_exception(mine.error);
    return mine.inserted;
}

void SqliteTransferStore::commitBatch(const std::vector<Pending*>& batch) {
    try {
        database_.withWriter([&](sqlite3* db) {
            SqliteTransaction transaction(db);
            base::SqliteStatement insert(db,
                                         "INSERT INTO transfers (code_hash, app, user_id, name, date_text, "
                                         "created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?) "
                                         "ON CONFLICT (code_hash) DO NOTHING");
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
                pending->inserted = sqlite3_changes(db) == 1;  // 0: the hash is taken (also within the batch)
                insert.reset();
            }
            transaction.commit();  // synchronous=FULL: on disk when this returns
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
