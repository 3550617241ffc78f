#pragma once
// Slows down guessing of transfer codes: each client address may fail a limited number of restores
// within a sliding window; after that it is turned away until its oldest failure leaves the window.
// A restore attempt is counted as a failure when it starts and forgiven when it succeeds, so many
// attempts in flight at once cannot slip past the limit together.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class FailureThrottle {
  public:
    FailureThrottle(int maxFailures, int64_t windowSeconds);

    // Starts an attempt: 0 when admitted (and provisionally counted), otherwise the seconds until the
    // client may try again.
    int64_t admit(const std::string& client, int64_t now);
    // The admitted attempt succeeded: it no longer counts against the client.
    void forgive(const std::string& client, int64_t admittedAt);

  private:
    void sweep(int64_t now);

    const size_t maxFailures_;
    const int64_t windowSeconds_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<int64_t>> failures_;
    int64_t lastSweep_ = 0;
};

}  // namespace server
