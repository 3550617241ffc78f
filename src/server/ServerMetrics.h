#pragma once
// The counters behind GET /metrics, written out in the Prometheus text format. Endpoints are a fixed
// list (anything else counts as "other"), so no client can grow the set of series.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace server {

class ServerMetrics {
public:
    enum class Restore { Restored, Unknown, AlreadyUsed, Expired, Throttled };
    enum class Upload { Stored, Rejected, Throttled, StoreFull };

    // The label for a request path: the endpoint itself, or "other".
    static std::string_view endpointOf(std::string_view path);

    void countRequest(std::string_view path, int status);
    void countRestore(Restore outcome);
    void countUpload(Upload outcome);
    // How long one call of the store took.
    void observeStore(double seconds);

    // The whole exposition; openConnections is read at that moment.
    std::string render(int openConnections) const;

private:
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,   0.5,   1.0,  2.5};
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, uint64_t> requests_;
    std::array<uint64_t, 5> restores_{};
    std::array<uint64_t, 4> uploads_{};
    std::array<uint64_t, kBuckets.size()> storeBuckets_{};  // not cumulative; summed when rendered
    uint64_t storeCount_ = 0;
    double storeSum_ = 0;
};

}  // namespace server
