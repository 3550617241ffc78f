/*
 * Limits events per kind and key with a sliding window, keeping the time of each admitted event in
 * ascending order. One mutex guards the whole map.
 */
#include "server/MemoryThrottleStore.h"

#include <algorithm>

namespace server {

int64_t MemoryThrottleStore::admit(const std::string& kind, const std::string& key, int64_t now, int limit,
                                   int64_t windowSeconds) {
    std::lock_guard lock(mutex_);
    auto& times = events_[{kind, key}];
    while (!times.empty() && times.front() <= now - windowSeconds) times.pop_front();
    // With limit 2, window 60 and times 100 and 130, a call at 150 returns 100 + 60 - 150 = 10
    // seconds to wait. Raising the limit to at least 1 keeps front() off an empty deque.
    if (times.size() >= static_cast<size_t>(std::max(limit, 1)))
        return std::max<int64_t>(times.front() + windowSeconds - now, 1);
    // Sorted insertion keeps the order even if now is earlier than a stored time.
    times.insert(std::upper_bound(times.begin(), times.end(), now), now);
    return 0;
}

void MemoryThrottleStore::forgive(const std::string& kind, const std::string& key, int64_t admittedAt) {
    std::lock_guard lock(mutex_);
    auto it = events_.find({kind, key});
    if (it == events_.end()) return;
    auto& times = it->second;
    auto found = std::find(times.rbegin(), times.rend(), admittedAt);
    if (found != times.rend()) times.erase(std::next(found).base());
    if (times.empty()) events_.erase(it);
}

void MemoryThrottleStore::sweep(int64_t before) {
    std::lock_guard lock(mutex_);
    for (auto it = events_.begin(); it != events_.end();) {
        auto& times = it->second;
        while (!times.empty() && times.front() <= before) times.pop_front();
        it = times.empty() ? events_.erase(it) : std::next(it);
    }
}

}  // namespace server
