#pragma once
// Uploaded saves in the server's SQLite file.
#include "server/SqliteDatabase.h"
#include "server/TransferStore.h"

namespace server {

class SqliteTransferStore : public TransferStore {
  public:
    explicit SqliteTransferStore(SqliteDatabase& database) : database_(database) {}

    bool insert(const TransferUpload& upload) override;
    TransferRestore consume(const std::string& app, const std::string& codeHash, int64_t now) override;
    void purge(int64_t now, int64_t forgetBefore) override;
    int64_t countSaves() override;

  private:
    SqliteDatabase& database_;
};

}  // namespace server
