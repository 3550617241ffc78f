#pragma once
// Uploaded saves in PostgreSQL, shared by every server instance on the database.
#include "server/PgDatabase.h"
#include "server/TransferStore.h"

namespace server {

class PgTransferStore : public TransferStore {
public:
    explicit PgTransferStore(PgDatabase& database) : database_(database) {}

    bool insert(const TransferUpload& upload) override;
    TransferRestore consume(const std::string& app, const std::string& codeHash, int64_t now) override;
    void purge(int64_t now, int64_t forgetBefore) override;
    bool claimPurge(int64_t now, int64_t nextDue) override;
    int64_t countSaves() override;

private:
    PgDatabase& database_;
};

}  // namespace server
