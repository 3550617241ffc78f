#pragma once
// Uploaded saves in the server's SQLite file. Uploads are written by one thread of the store's own, in
// transactions that take everything waiting at that moment, and a second thread syncs the log to disk
// behind it: while the disk syncs one transaction, the next is written. Each upload's answer comes only
// after the sync that covers its commit, so an acknowledged upload survives a crash or a power cut.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "server/SqliteDatabase.h"
#include "server/TransferStore.h"

namespace server {

class SqliteTransferStore : public TransferStore {
public:
    explicit SqliteTransferStore(SqliteDatabase& database);
    ~SqliteTransferStore() override;
    SqliteTransferStore(const SqliteTransferStore&) = delete;
    SqliteTransferStore& operator=(const SqliteTransferStore&) = delete;

    bool insert(const TransferUpload& upload) override;
    TransferRestore consume(const std::string& app, const std::string& codeHash, int64_t now) override;
    void purge(int64_t now, int64_t forgetBefore) override;
    bool claimPurge(int64_t now, int64_t nextDue) override;
    int64_t countSaves() override;

    // Uploads written so far, the transactions that held them (one or more uploads each) and the disk
    // syncs that made those durable (one or more transactions each).
    struct CommitCounts {
        int64_t uploads = 0;
        int64_t commits = 0;
        int64_t syncs = 0;
    };
    CommitCounts commitCounts();

    // The restore's lookup of a hash (?1) for an app (?2).
    static const char* const kFindSql;

private:
    struct Pending {
        const TransferUpload* upload;
        bool inserted = false;
        std::exception_ptr error;
        // Released once the upload's fate is known (and the fields above); a futex, no allocation.
        std::binary_semaphore answered{0};
    };
    using Batch = std::vector<Pending*>;

    void writeLoop();
    void syncLoop();
    // Writes one transaction; false when it failed (every upload in it then holds the error).
    bool commitBatch(const Batch& batch, bool syncedLater);
    // Answers the uploads of the batch (without queueMutex_: each wakes its own waiter only).
    static void finish(const Batch& batch);

    SqliteDatabase& database_;
    // On the writing connection, used by the writer thread only.
    std::unique_ptr<base::SqliteStatement> begin_;
    std::unique_ptr<base::SqliteStatement> commit_;
    std::unique_ptr<base::SqliteStatement> insert_;
    std::mutex queueMutex_;
    // Each thread is woken only for its own work: the writer for uploads queued (or the stop), a sync
    // thread for a transaction written (or the writer's end).
    std::condition_variable writerWake_;
    std::condition_variable syncWake_;
    Batch queue_;                 // waiting to be written
    std::vector<Batch> written_;  // committed, waiting for the sync
    bool syncApart_ = false;      // the log can be synced by us; otherwise each commit syncs itself
    bool stop_ = false;
    bool writerDone_ = false;
    CommitCounts counts_;
    std::thread writer_;
    // Several: a sync that starts while another still runs covers the commits since, so those do not
    // wait for the first one to end before theirs can begin.
    std::vector<std::thread> syncers_;
};

}  // namespace server
