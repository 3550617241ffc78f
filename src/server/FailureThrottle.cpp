/*
 * Forwards each call to a ThrottleStore, which does the counting, adding the kind and the current
 * limits.
 */
#include "server/FailureThrottle.h"

#include <algorithm>
#include <utility>

#include "server/MemoryThrottleStore.h"

namespace server {
// Members initialise in declaration order, so ownStore_ must stay declared before store_, which
// binds to it when no store is given.
FailureThrottle::FailureThrottle(int maxFailures, int64_t windowSeconds, ThrottleStore* store,
                                 std::string kind)
    : maxFailures_(std::max(maxFailures, 1)),
      windowSeconds_(std::max<int64_t>(windowSeconds, 1)),
      kind_(std::move(kind)),
      ownStore_(store ? nullptr : std::make_unique<MemoryThrottleStore>()),
      store_(store ? *store : *ownStore_) {}

FailureThrottle::~FailureThrottle() = default;

int64_t FailureThrottle::admit(const std::string& client, int64_t now) {
    return store_.admit(kind_, client, now, maxFailures_, windowSeconds_);
}

// Callers pass the same time they gave admit, not the time of success.
void FailureThrottle::forgive(const std::string& client, int64_t admittedAt) {
    store_.forgive(kind_, client, admittedAt);
}

void FailureThrottle::sweep(int64_t now) {
    // With now 10000 and a window of 600, the cutoff is 9400.
    store_.sweep(now - windowSeconds_);
}

void FailureThrottle::setLimits(int maxFailures, int64_t windowSeconds) {
    maxFailures_.store(std::max(maxFailures, 1));
    windowSeconds_.store(std::max<int64_t>(windowSeconds, 1));
}

}  // namespace server
