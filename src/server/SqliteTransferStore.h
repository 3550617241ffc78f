#pragma once
// Uploaded saves in the server's SQLite file. Uploads are written by one thread of the store's own, in
// transactions that take everything waiting at that moment (while one commits, the next uploads queue
// up for the one after it). Each commit is synced to disk by SQLite itself (synchronous=FULL) before
// its uploads are answered, so an acknowledged upload survives a crash or a power cut. The saves that
// count against the cap are counted in the file (table save_shards, one row here) in the same
// transactions, so the count is exact also when several processes share the file.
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

    Insert insert(const TransferUpload& upload, int64_t maxSaves) override;
    TransferRestore consume(const std::string& app, const std::string& codeHash, const std::string& userId,
                            int64_t now) override;
    void purge(int64_t now, int64_t forgetBefore) override;
    bool claimPurge(int64_t now, int64_t nextDue) override;
    int64_t countSaves() override;
    void checkWritable() override;

    // Uploads written so far and the transactions that held them (one or more uploads each).
    struct CommitCounts {
        int64_t uploads = 0;
        int64_t commits = 0;
    };
    CommitCounts commitCounts();

    // The restore's lookup of a hash (?1) for an app (?2).
    static const char* const kFindSql;

private:
    struct Pending {
        const TransferUpload* upload;
        int64_t maxSaves;
        Insert result = Insert::Taken;
        std::exception_ptr error;
        // Released once the upload's fate is known (and the fields above); a futex, no allocation.
        std::binary_semaphore answered{0};
    };
    using Batch = std::vector<Pending*>;

    void writeLoop();
    // Writes and commits one transaction; on failure every upload in it holds the error.
    void commitBatch(const Batch& batch);
    // Answers the uploads of the batch (without queueMutex_: each wakes its own waiter only).
    static void finish(const Batch& batch);

    SqliteDatabase& database_;
    // On the writing connection, used by the writer thread only.
    std::unique_ptr<base::SqliteStatement> begin_;
    std::unique_ptr<base::SqliteStatement> commit_;
    std::unique_ptr<base::SqliteStatement> insert_;
    std::unique_ptr<base::SqliteStatement> readCount_;
    std::unique_ptr<base::SqliteStatement> writeCount_;
    std::mutex queueMutex_;
    std::condition_variable writerWake_;  // uploads queued, or the stop
    Batch queue_;                         // waiting to be written
    bool stop_ = false;
    CommitCounts counts_;
    std::thread writer_;
};

}  // namespace server
