#include "server/PgThrottleStore.h"

#include <algorithm>

namespace server {

int64_t PgThrottleStore::admit(const std::string& kind, const std::string& key, int64_t now, int limit,
                               int64_t windowSeconds) {
    // Serializable: two instances counting the same client at once cannot both see room for one more;
    // the database fails one of them and the retry counts again.
    return database_.transaction(PgDatabase::Isolation::Serializable, [&](PgConnection& db) -> int64_t {
        // Counts need not outlive a crash of the database; not waiting for their flush keeps a
        // throttled request (an upload) from costing a second disk sync.
        db.run("SET LOCAL synchronous_commit = off");
        PgResult window = db.exec(
            "SELECT COALESCE(SUM(events), 0), MIN(at) FROM throttle_events WHERE kind = $1 AND client = $2 "
            "AND at > $3",
            {kind, key, pgInt(now - windowSeconds)});
        if (window.integer(0, 0) >= std::max(limit, 1))
            return std::max<int64_t>(window.integer(0, 1) + windowSeconds - now, 1);
        db.exec(
            "INSERT INTO throttle_events (kind, client, at, events) VALUES ($1, $2, $3, 1) "
            "ON CONFLICT (kind, client, at) DO UPDATE SET events = throttle_events.events + 1",
            {kind, key, pgInt(now)});
        return 0;
    });
}

void PgThrottleStore::forgive(const std::string& kind, const std::string& key, int64_t admittedAt) {
    database_.transaction(PgDatabase::Isolation::Serializable, [&](PgConnection& db) {
        db.run("SET LOCAL synchronous_commit = off");
        db.exec("UPDATE throttle_events SET events = events - 1 WHERE kind = $1 AND client = $2 AND at = $3",
                {kind, key, pgInt(admittedAt)});
        db.exec("DELETE FROM throttle_events WHERE kind = $1 AND client = $2 AND at = $3 AND events <= 0",
                {kind, key, pgInt(admittedAt)});
    });
}

void PgThrottleStore::sweep(int64_t before) {
    database_.withConnection(
        [&](PgConnection& db) { db.exec("DELETE FROM throttle_events WHERE at <= $1", {pgInt(before)}); });
}

}  // namespace server
