#pragma once
// Throttle counts in this process's memory: for a server whose store keeps none (tests, tools).
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "server/ThrottleStore.h"

namespace server {

class MemoryThrottleStore : public ThrottleStore {
public:
    int64_t admit(const std::string& kind, const std::string& key, int64_t now, int limit,
                  int64_t windowSeconds) override;
    void forgive(const std::string& kind, const std::string& key, int64_t admittedAt) override;
    void sweep(int64_t before) override;

private:
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::deque<int64_t>> events_;
};

}  // namespace server
