#pragma once
// Throttle counts in PostgreSQL, seen alike by every server instance on the database.
#include "server/PgDatabase.h"
#include "server/ThrottleStore.h"

namespace server {

class PgThrottleStore : public ThrottleStore {
public:
    explicit PgThrottleStore(PgDatabase& database) : database_(database) {}

    int64_t admit(const std::string& kind, const std::string& key, int64_t now, int limit,
                  int64_t windowSeconds) override;
    void forgive(const std::string& kind, const std::string& key, int64_t admittedAt) override;
    void sweep(int64_t before) override;

private:
    PgDatabase& database_;
};

}  // namespace server
