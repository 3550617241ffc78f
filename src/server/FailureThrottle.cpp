#include "server/FailureThrottle.h"

#include <algorithm>

namespace server {

FailureThrottle::FailureThrottle(int maxFailures, int64_t windowSeconds)
    : maxFailures_(static_cast<size_t>(std::max(maxFailures, 1))),
      windowSeconds_(std::max<int64_t>(windowSeconds, 1)) {}

int64_t FailureThrottle::admit(const std::string& client, int64_t now) {
    std::lock_guard lock(mutex_);
    sweep(now);
    auto& times = failures_[client];
    while (!times.empty() && times.front() <= now - windowSeconds_) times.pop_front();
    if (times.size() >= maxFailures_) return std::max<int64_t>(times.front() + windowSeconds_ - now, 1);
    times.push_back(now);
    return 0;
}

void FailureThrottle::forgive(const std::string& client, int64_t admittedAt) {
    std::lock_guard lock(mutex_);
    auto it = failures_.find(client);
    if (it == failures_.end()) return;
    auto& times = it->second;
    auto found = std::find(times.rbegin(), times.rend(), admittedAt);
    if (found != times.rend()) times.erase(std::next(found).base());
    if (times.empty()) failures_.erase(it);
}

void FailureThrottle::sweep(int64_t now) {
    // Forget clients whose failures have all left the window, so the table stays as small as the set
    // of recent offenders.
    if (now - lastSweep_ < windowSeconds_) return;
    lastSweep_ = now;
    for (auto it = failures_.begin(); it != failures_.end();) {
        if (it->second.empty() || it->second.back() <= now - windowSeconds_) {
            it = failures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace server
