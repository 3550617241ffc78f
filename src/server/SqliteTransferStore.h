#pragma once
// Uploaded saves in the server's SQLite file. Uploads arriving while a commit is under way wait and are
// then written together in one transaction (one sync to disk for all of them); each upload's answer
// still comes only after the commit that holds it.
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "server/SqliteDatabase.h"
#include "server/TransferStore.h"

namespace server {

class SqliteTransferStore : public TransferStore {
public:
    explicit SqliteTransferStore(SqliteDatabase& database) : database_(database) {}

    bool insert(const TransferUpload& upload) override;
    TransferRestore consume(const std::string& app, const std::string& codeHash, int64_t now) override;
    void purge(int64_t now, int64_t forgetBefore) override;
    bool claimPurge(int64_t now, int64_t nextDue) override;
    int64_t countSaves() override;

    // Uploads written by the commits so far and the number of those commits (a commit holds one or more).
    struct CommitCounts {
        int64_t uploads = 0;
        int64_t commits = 0;
    };
    CommitCounts commitCounts();

private:
    struct Pending {
        const TransferUpload* upload;
        bool done = false;
        bool inserted = false;
        std::exception_ptr error;
    };
    void commitBatch(const std::vector<Pending*>& batch);

    SqliteDatabase& database_;
    std::mutex queueMutex_;
    std::condition_variable committed_;
    std::vector<Pending*> queue_;
    bool committing_ = false;
    CommitCounts counts_;
};

}  // namespace server
