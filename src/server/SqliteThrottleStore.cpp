/*
 * Counts events per kind and client in rows keyed by time, so a sliding window is a sum over
 * recent rows. admit() checks and records, forgive() takes one event back, and sweep() drops old
 * rows. None waits for a disk sync, so a power cut may lose recent counts.
 */
#include "server/SqliteThrottleStore.h"

#include <algorithm>

namespace server {

// Returns 0 when admitted, else the seconds until the oldest counted row leaves the window. With
// limit 3, window 60 and three events at 50, a call at 100 answers 50 + 60 - 100 = 10.
int64_t SqliteThrottleStore::admit(const std::string& kind, const std::string& key, int64_t now, int limit,
                                   int64_t windowSeconds) {
    return database_.withUnsyncedWriter([&](sqlite3* db) -> int64_t {
        // One write transaction: the count and the new event cannot be split by another writer.
        SqliteTransaction transaction(db);
        base::SqliteStatement window(db,
                                     "SELECT COALESCE(SUM(events), 0), MIN(at) FROM throttle_events "
                                     "WHERE kind = ? AND client = ? AND at > ?");
        window.bind(1, kind).bind(2, key).bind(3, now - windowSeconds);
        window.step();
        // The limit is at least 1, so an empty window admits and MIN(at) is not NULL when used; a
        // refused call records nothing.
        if (window.integer(0) >= std::max(limit, 1))
            return std::max<int64_t>(window.integer(1) + windowSeconds - now, 1);  // rolls back
        base::SqliteStatement count(
            db,
            "INSERT INTO throttle_events (kind, client, at, events) VALUES (?, ?, ?, 1) "
            "ON CONFLICT (kind, client, at) DO UPDATE SET events = events + 1");
        count.bind(1, kind).bind(2, key).bind(3, now);
        count.step();
        transaction.commit();
        return 0;
    });
}

// admittedAt must be the now given to admit(), since it picks the row; if that row is gone,
// nothing changes.
void SqliteThrottleStore::forgive(const std::string& kind, const std::string& key, int64_t admittedAt) {
    database_.withUnsyncedWriter([&](sqlite3* db) {
        SqliteTransaction transaction(db);
        base::SqliteStatement lower(db,
                                    "UPDATE throttle_events SET events = events - 1 "
                                    "WHERE kind = ? AND client = ? AND at = ?");
        lower.bind(1, kind).bind(2, key).bind(3, admittedAt);
        lower.step();
        base::SqliteStatement drop(db,
                                   "DELETE FROM throttle_events WHERE kind = ? AND client = ? AND at = ? "
                                   "AND events <= 0");
        drop.bind(1, kind).bind(2, key).bind(3, admittedAt);
        drop.step();
        transaction.commit();
    });
}

// The bound is inclusive where admit()'s is exclusive: sweeping at now - windowSeconds removes
// just the rows that window no longer counts.
void SqliteThrottleStore::sweep(int64_t before) {
    database_.withUnsyncedWriter([&](sqlite3* db) {
        base::SqliteStatement drop(db, "DELETE FROM throttle_events WHERE at <= ?");
        drop.bind(1, before);
        drop.step();
    });
}

}  // namespace server
