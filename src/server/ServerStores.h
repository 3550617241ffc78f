#pragma once
// The stores of one server, opened from its `db` setting: a path is an SQLite file (one machine; the
// default), a postgresql:// URL a PostgreSQL database that any number of instances share.
#include <memory>
#include <string>

#include "server/NoticeStore.h"
#include "server/ThrottleStore.h"
#include "server/TransferStore.h"

namespace server {

struct StoreOptions {
    // PostgreSQL only: the most connections this process opens, and how long connecting and each
    // statement may take before the store gives up (StoreUnavailable).
    size_t connections = 16;
    int connectTimeoutSeconds = 5;
    int statementTimeoutSeconds = 5;
};

class ServerStores {
public:
    virtual ~ServerStores() = default;
    // Opens the database and brings its schema up to date. Throws (the message says what failed) on
    // any error.
    static std::unique_ptr<ServerStores> open(const std::string& db, const StoreOptions& options = {});
    static bool isPostgres(const std::string& db);
    // The setting as the log may show it (no password).
    static std::string describe(const std::string& db);

    virtual TransferStore& transfers() = 0;
    virtual NoticeStore& notices() = 0;
    virtual ThrottleStore& throttle() = 0;
};

}  // namespace server
