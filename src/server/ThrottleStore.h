#pragma once
// Where throttles keep their counts: events per kind ("restore" failures, ...) and key (a client
// address) within a sliding window. Kept in the database, every server instance on it sees the same
// counts, so spreading guesses over several instances gains nothing. Implementations are safe to call
// from many threads (and processes) at once.
#include <cstdint>
#include <string>

namespace server {

class ThrottleStore {
public:
    virtual ~ThrottleStore() = default;
    // Counts one event for (kind, key) at `now` unless `limit` events already lie within the window
    // (later than now - windowSeconds). Answers 0 when counted, otherwise the seconds until the oldest
    // counted event leaves the window (at least 1). Check and count are one atomic step: attempts from
    // many threads or instances at once cannot slip past the limit together.
    virtual int64_t admit(const std::string& kind, const std::string& key, int64_t now, int limit,
                          int64_t windowSeconds) = 0;
    // Takes back one event counted at `admittedAt` (an attempt that turned out well).
    virtual void forgive(const std::string& kind, const std::string& key, int64_t admittedAt) = 0;
    // Forgets events at or before `before` (older than every window in use).
    virtual void sweep(int64_t before) = 0;
};

}  // namespace server
