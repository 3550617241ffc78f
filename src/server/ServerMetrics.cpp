/*
 * Counts requests, restores, uploads and store timings in memory and writes them out as text. The
 * count and observe methods and render() take the same mutex, so one exposition shows these
 * counters as they stood at one moment. Outcomes are kept in arrays indexed by enum value, and
 * render() turns the index back into a label through a name table in the same order.
 */
#include "server/ServerMetrics.h"

#include <cstdio>

namespace server {
namespace {

// Compared exactly with the path, so /getTime/ is counted as "other".
constexpr std::string_view kEndpoints[] = {"/",
                                           "/dataTransfer_add",
                                           "/dataTransfer_get",
                                           "/adType_index",
                                           "/redirect_otherapps",
                                           "/otherapps.html",
                                           "/getTime",
                                           "/healthz",
                                           "/metrics"};

// Up to nine significant digits without trailing zeros, so the bucket bounds read 0.0005, 1 and
// 2.5.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace

// The result points at a string literal, not into path, so it stays valid after path is gone.
std::string_view ServerMetrics::endpointOf(std::string_view path) {
    for (std::string_view endpoint : kEndpoints)
        if (path == endpoint) return endpoint;
    return "other";
}

void ServerMetrics::countRequest(std::string_view path, int status) {
    std::lock_guard lock(mutex_);
    // A new pair starts at zero, so a series appears in the output only once it has been counted.
    ++requests_[{std::string(endpointOf(path)), status}];
}

void ServerMetrics::countRestore(Restore outcome) {
    std::lock_guard lock(mutex_);
    ++restores_[static_cast<size_t>(outcome)];
}

void ServerMetrics::countUpload(Upload outcome) {
    std::lock_guard lock(mutex_);
    ++uploads_[static_cast<size_t>(outcome)];
}

void ServerMetrics::observeStore(double seconds) {
    std::lock_guard lock(mutex_);
    ++storeCount_;
    storeSum_ += seconds;
    // Only the first bucket that fits is raised: 0.003 s goes to the 0.005 one. A call over 2.5 s
    // fits none and shows only in storeCount_ and storeSum_.
    for (size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i]) {
            ++storeBuckets_[i];
            break;
        }
    }
}

std::string ServerMetrics::render(int openConnections) const {
    std::lock_guard lock(mutex_);
    std::string out;
    out += "# HELP hoglet_requests_total Requests answered, by endpoint and status.\n";
    out += "# TYPE hoglet_requests_total counter\n";
    for (const auto& [key, count] : requests_) {
        out += "hoglet_requests_total{endpoint=\"" + key.first + "\",status=\"" + std::to_string(key.second) +
               "\"} " + std::to_string(count) + "\n";
    }
    // Same order and length as enum Restore, since the array index is the enum value; a new
    // outcome needs its name here and a larger restores_ array.
    static constexpr const char* restoreNames[] = {"restored", "unknown", "already_used", "expired",
                                                   "throttled"};
    out += "# HELP hoglet_restores_total Restore attempts, by outcome.\n";
    out += "# TYPE hoglet_restores_total counter\n";
    for (size_t i = 0; i < restores_.size(); ++i) {
        out += std::string("hoglet_restores_total{outcome=\"") + restoreNames[i] + "\"} " +
               std::to_string(restores_[i]) + "\n";
    }
    static constexpr const char* uploadNames[] = {"stored", "rejected", "throttled", "store_full"};
    out += "# HELP hoglet_uploads_total Upload attempts, by outcome.\n";
    out += "# TYPE hoglet_uploads_total counter\n";
    for (size_t i = 0; i < uploads_.size(); ++i) {
        out += std::string("hoglet_uploads_total{outcome=\"") + uploadNames[i] + "\"} " +
               std::to_string(uploads_[i]) + "\n";
    }
    out += "# HELP hoglet_throttled_total Answers of 429 from the restore and upload throttles.\n";
    out += "# TYPE hoglet_throttled_total counter\n";
    // Read from the outcome arrays rather than counted separately, so these two cannot drift from
    // the throttled series above.
    out += "hoglet_throttled_total{kind=\"restore\"} " +
           std::to_string(restores_[static_cast<size_t>(Restore::Throttled)]) + "\n";
    out += "hoglet_throttled_total{kind=\"upload\"} " +
           std::to_string(uploads_[static_cast<size_t>(Upload::Throttled)]) + "\n";
    out += "# HELP hoglet_store_seconds Time of each call to the store.\n";
    out += "# TYPE hoglet_store_seconds histogram\n";
    uint64_t cumulative = 0;
    for (size_t i = 0; i < kBuckets.size(); ++i) {
        // A Prometheus bucket includes the smaller ones, so a running total is written: stored
        // counts 2, 0, 1 come out as 2, 2, 3.
        cumulative += storeBuckets_[i];
        out += "hoglet_store_seconds_bucket{le=\"" + number(kBuckets[i]) + "\"} " +
               std::to_string(cumulative) + "\n";
    }
    // The total count, which also covers calls slower than the last bound.
    out += "hoglet_store_seconds_bucket{le=\"+Inf\"} " + std::to_string(storeCount_) + "\n";
    out += "hoglet_store_seconds_sum " + number(storeSum_) + "\n";
    out += "hoglet_store_seconds_count " + std::to_string(storeCount_) + "\n";
    out += "# HELP hoglet_open_connections Client connections open now.\n";
    out += "# TYPE hoglet_open_connections gauge\n";
    out += "hoglet_open_connections " + std::to_string(openConnections) + "\n";
    return out;
}

}  // namespace server
