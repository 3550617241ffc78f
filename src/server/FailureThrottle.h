#pragma once
// Slows down guessing of transfer codes: each client address may fail a limited number of restores
// within a sliding window; after that it is turned away until its oldest failure leaves the window.
// A restore attempt is counted as a failure when it starts and forgiven when it succeeds, so many
// attempts in flight at once cannot slip past the limit together. The counts live in a ThrottleStore
// (the database), shared by every server instance on it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "server/ThrottleStore.h"

namespace server {

class FailureThrottle {
public:
    // Counts in `store` under `kind` (each throttle its own); without a store, in this process only.
    FailureThrottle(int maxFailures, int64_t windowSeconds, ThrottleStore* store = nullptr,
                    std::string kind = "restore");
    ~FailureThrottle();

    // Starts an attempt: 0 when admitted (and provisionally counted), otherwise the seconds until the
    // client may try again.
    int64_t admit(const std::string& client, int64_t now);
    // The admitted attempt succeeded: it no longer counts against the client.
    void forgive(const std::string& client, int64_t admittedAt);
    // Forgets failures that have left the window.
    void sweep(int64_t now);
    // New limits (a reload); counts kept so far stay.
    void setLimits(int maxFailures, int64_t windowSeconds);

private:
    std::atomic<int> maxFailures_;
    std::atomic<int64_t> windowSeconds_;
    const std::string kind_;
    std::unique_ptr<ThrottleStore> ownStore_;
    ThrottleStore& store_;
};

}  // namespace server
