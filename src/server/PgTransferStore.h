#pragma once
// Uploaded saves in PostgreSQL, shared by every server instance on the database.
//
// The saves counted against max_stored_saves are counted exactly across instances without making
// uploads wait for one another: each connection adds its uploads to a counter of its own (a row of
// save_shards, in the upload's own statement) within that counter's quota, and takes more quota, a few
// hundred at a time, from save_budget, whose total never exceeds the cap. Near the cap the quotas
// shrink to one, and what other counters hold unused is taken back, so the last place is found
// wherever it is. A restore or the purge gives a save's place back to the counter that counted it.
#include <atomic>
#include <optional>

#include "server/PgDatabase.h"
#include "server/TransferStore.h"

namespace server {

class PgTransferStore : public TransferStore {
public:
    explicit PgTransferStore(PgDatabase& database) : database_(database) {}

    Insert insert(const TransferUpload& upload, int64_t maxSaves) override;
    TransferRestore consume(const std::string& app, const std::string& codeHash, const std::string& userId,
                            int64_t now) override;
    void purge(int64_t now, int64_t forgetBefore) override;
    bool claimPurge(int64_t now, int64_t nextDue) override;
    int64_t countSaves() override;
    void checkWritable() override;

private:
    // Stores the upload if the counter `shard` has a place for it: Stored or Taken; nullopt (nothing
    // done) when it has none.
    static std::optional<Insert> place(PgConnection& db, const TransferUpload& upload, int shard);

    PgDatabase& database_;
    // A lower cap than before: the quotas handed out under the old one are taken back first.
    std::atomic<int64_t> lastCap_{0};
};

}  // namespace server
