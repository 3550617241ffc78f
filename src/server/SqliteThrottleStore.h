#pragma once
// Throttle counts in the server's SQLite file, shared by every process serving that file.
#include "server/SqliteDatabase.h"
#include "server/ThrottleStore.h"

namespace server {

class SqliteThrottleStore : public ThrottleStore {
public:
    explicit SqliteThrottleStore(SqliteDatabase& database) : database_(database) {}

    int64_t admit(const std::string& kind, const std::string& key, int64_t now, int limit,
                  int64_t windowSeconds) override;
    void forgive(const std::string& kind, const std::string& key, int64_t admittedAt) override;
    void sweep(int64_t before) override;

private:
    SqliteDatabase& database_;
};

}  // namespace server
