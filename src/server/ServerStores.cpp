/*
 * Turns the database setting into a working set of stores: the form of the string selects
 * PostgreSQL or SQLite, and one object then owns the database together with the three stores built
 * on it. Callers see only the ServerStores interface.
 */
#include "server/ServerStores.h"

#include "server/PgDatabase.h"
#include "server/PgNoticeStore.h"
#include "server/PgThrottleStore.h"
#include "server/PgTransferStore.h"
#include "server/SqliteDatabase.h"
#include "server/SqliteNoticeStore.h"
#include "server/SqliteThrottleStore.h"
#include "server/SqliteTransferStore.h"

namespace server {
namespace {

template <class Database, class Transfers, class Notices, class Throttle>
class Stores : public ServerStores {
public:
    template <class... Args>
    explicit Stores(Args&&... args)
        : database_(std::forward<Args>(args)...),
          transfers_(database_),
          notices_(database_),
          throttle_(database_) {}

    TransferStore& transfers() override { return transfers_; }
    NoticeStore& notices() override { return notices_; }
    ThrottleStore& throttle() override { return throttle_; }

private:
    // Must stay first: members are built in this order and destroyed in reverse, so the database
    // outlives the stores that refer to it. SqliteTransferStore, for one, still writes queued
    // uploads through it while being destroyed.
    Database database_;
    Transfers transfers_;
    Notices notices_;
    Throttle throttle_;
};

}  // namespace

bool ServerStores::isPostgres(const std::string& db) {
    return PgDatabase::isUrl(db);
}

std::string ServerStores::describe(const std::string& db) {
    return isPostgres(db) ? PgDatabase::redacted(db) : db;
}

std::unique_ptr<ServerStores> ServerStores::open(const std::string& db, const StoreOptions& options) {
    if (isPostgres(db)) {
        return std::make_unique<Stores<PgDatabase, PgTransferStore, PgNoticeStore, PgThrottleStore>>(
            db, options.connections,
            PgTimeouts{options.connectTimeoutSeconds, options.statementTimeoutSeconds});
    }
    // The SQLite side takes only the path; the options are not used here.
    return std::make_unique<
        Stores<SqliteDatabase, SqliteTransferStore, SqliteNoticeStore, SqliteThrottleStore>>(db);
}

}  // namespace server
