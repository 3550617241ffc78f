#pragma once
// The counters behind GET /metrics, written out in the Prometheus text format. Endpoints are a fixed
// list (anything else counts as "other"), so no client can grow the set of series.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace server {

class ServerMetrics {
public:
    ServerMetrics();
    enum class Restore { Restored, Unknown, AlreadyUsed, Expired, Throttled, Repeated };
    enum class Upload { Stored, Rejected, Throttled, StoreFull };

    // The label for a request path: the endpoint itself, or "other".
    static std::string_view endpointOf(std::string_view path);

    // One answer; millis is the handler's time (nothing for a request refused before it).
    void countRequest(std::string_view path, int status, std::optional<double> millis = std::nullopt);
    void countRestore(Restore outcome);
    void countUpload(Upload outcome);
    // How long one call of the store took.
    void observeStore(double seconds);

    // What is read at the moment of a scrape.
    struct Gauges {
        int openConnections = 0;
        int storeCallsRunning = 0;    // each holds one of the database's connections
        int storeConnectionsMax = 0;  // the pool's size (0: no pool, SQLite)
        uint64_t logLinesDropped = 0;
        std::optional<int64_t> storedSaves;
        int64_t storedSavesLimit = 0;
    };
    std::string render(const Gauges& gauges) const;

private:
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,   0.5,   1.0,  2.5};
    static constexpr std::array<double, 14> kRequestBuckets = {
        0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0, 2.5};
    struct Histogram {
        std::array<uint64_t, kRequestBuckets.size()> buckets{};  // not cumulative
        uint64_t count = 0;
        double sum = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Histogram> latency_;  // by endpoint
    const double startTime_;
    std::map<std::pair<std::string, int>, uint64_t> requests_;
    std::array<uint64_t, 6> restores_{};
    std::array<uint64_t, 4> uploads_{};
    std::array<uint64_t, kBuckets.size()> storeBuckets_{};  // not cumulative; summed when rendered
    uint64_t storeCount_ = 0;
    double storeSum_ = 0;
};

}  // namespace server
