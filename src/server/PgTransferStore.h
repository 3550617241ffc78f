#pragma once
// Uploaded saves in PostgreSQL, shared by every server instance on the database.
//
// Uploads are written by a few threads of the store's own, each taking every upload waiting at that
// moment into one statement (one transaction, one commit): the database's cost of a transaction is
// several times that of a row, so this stores several times the uploads on the same database. Each
// upload's answer waits for the commit of its statement. Nothing waits for a batch to fill.
//
// The saves counted against max_stored_saves are counted exactly across instances without making
// uploads wait for one another: each connection adds its uploads to a counter of its own (a row of
// save_shards, in the uploads' own statement) within that counter's quota, and takes more quota, a few
// hundred at a time, from save_budget, whose total never exceeds the cap. Near the cap the quotas
// shrink, and what other counters hold unused is taken back, so the last place is found wherever it
// is. A restore or the purge gives a save's place back to the counter that counted it.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "server/PgDatabase.h"
#include "server/TransferStore.h"

namespace server {

class PgTransferStore : public TransferStore {
public:
    explicit PgTransferStore(PgDatabase& database);
    ~PgTransferStore() override;
    PgTransferStore(const PgTransferStore&) = delete;
    PgTransferStore& operator=(const PgTransferStore&) = delete;

    Insert insert(const TransferUpload& upload, int64_t maxSaves) override;
    TransferRestore consume(const std::string& app, const std::string& codeHash, const std::string& userId,
                            int64_t now) override;
    void purge(int64_t now, int64_t forgetBefore) override;
    bool claimPurge(int64_t now, int64_t nextDue) override;
    int64_t countSaves() override;
    void checkWritable() override;

private:
    struct Pending {
        const TransferUpload* upload;
        int64_t maxSaves;
        Insert result = Insert::Taken;
        std::exception_ptr error;
        std::binary_semaphore answered{0};  // released once the fields above hold the upload's fate
    };
    using Batch = std::vector<Pending*>;

    void writeLoop();
    // Stores a batch (setting each upload's result); throws when the database fails it.
    void writeBatch(const Batch& batch);
    // Writes uploads [0, count) of `batch` on the counter `shard`, when the counter has room for all
    // of them: true, results set; false (nothing done) when it has not.
    static bool place(PgConnection& db, const Batch& batch, size_t count, int shard);

    PgDatabase& database_;
    // A lower cap than before: the quotas handed out under the old one are taken back first.
    std::atomic<int64_t> lastCap_{0};
    std::mutex queueMutex_;
    std::condition_variable writerWake_;  // uploads queued, or the stop
    Batch queue_;
    bool stop_ = false;
    std::vector<std::thread> writers_;
};

}  // namespace server
