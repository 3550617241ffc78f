/*
 * Keeps running totals of requests, restores, uploads and store calls in memory and turns them
 * into one text page per scrape. The count and observe methods may be called from several threads;
 * each takes the one mutex for a short update. render takes the same mutex, adds the caller's
 * gauges and then asks the kernel for the process's own figures. Durations are kept as separate
 * bucket counts and added up only when rendered, so recording one touches a single bucket. The
 * totals start at zero with each new object.
 */
#include "server/ServerMetrics.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace server {
namespace {

// endpointOf returns these very entries, so a new route needs a line here to get series of its
// own. They go into labels unescaped and must hold no quote, backslash or line break.
constexpr std::string_view kEndpoints[] = {"/",
                                           "/dataTransfer_add",
                                           "/dataTransfer_get",
                                           "/adType_index",
                                           "/redirect_otherapps",
                                           "/otherapps.html",
                                           "/getTime",
                                           "/healthz",
                                           "/metrics"};

// Fifteen significant digits keep bucket bounds readable, 0.1 rather than 0.10000000000000001, and
// still leave about five decimals on a time in seconds since the epoch.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

#ifndef HOGLET_SERVER_VERSION
// Used when the build defines no version. It must be a string literal, and it goes into a label as
// it stands, without escaping.
#define HOGLET_SERVER_VERSION "unknown"
#endif

// Resident memory, from /proc/self/statm (pages).
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The second field is the resident size; the first, the total size, is read only to get past
    // it. With pages of 4096 bytes, 2500 resident pages give 10240000. An unreadable file gives 0.
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

int openFiles() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return 0;
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        // Skips the entries "." and "..", which are not descriptors.
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
    return count - 1;  // the folder's own descriptor
}

}  // namespace

// Read once, so each scrape shows the same value and a restart shows up as a change.
ServerMetrics::ServerMetrics()
    : startTime_(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()) {
}

// Only an exact match counts: "/getTime/" or a path still carrying its query becomes "other". The
// result points at a literal, never into path, so it may outlive the argument.
std::string_view ServerMetrics::endpointOf(std::string_view path) {
    for (std::string_view endpoint : kEndpoints)
        if (path == endpoint) return endpoint;
    return "other";
}

// A request without a time is counted by status but enters no histogram, so an endpoint's latency
// count can be lower than its request total.
void ServerMetrics::countRequest(std::string_view path, int status, std::optional<double> millis) {
    std::string endpoint(endpointOf(path));
    std::lock_guard lock(mutex_);
    ++requests_[{endpoint, status}];
    if (!millis) return;
    Histogram& h = latency_[endpoint];
    double seconds = *millis / 1000;
    ++h.count;
    h.sum += seconds;
    for (size_t i = 0; i < kRequestBuckets.size(); ++i) {
        // Bounds are inclusive and only the first that fits is raised: 3 ms is 0.003 s and lands
        // in the 0.005 bucket. A time above 2.5 s fits none and shows only in count and sum.
        if (seconds <= kRequestBuckets[i]) {
            ++h.buckets[i];
            break;
        }
    }
}

void ServerMetrics::countRestore(Restore outcome) {
    std::lock_guard lock(mutex_);
    // The enum's value is the index, so a new outcome needs a larger array and a name at the same
    // position in render's list.
    ++restores_[static_cast<size_t>(outcome)];
}

void ServerMetrics::countUpload(Upload outcome) {
    std::lock_guard lock(mutex_);
    ++uploads_[static_cast<size_t>(outcome)];
}

// Same scheme as the request histogram, with its own bounds: the total is raised even when no
// bucket fits.
void ServerMetrics::observeStore(double seconds) {
    std::lock_guard lock(mutex_);
    ++storeCount_;
    storeSum_ += seconds;
    for (size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i]) {
            ++storeBuckets_[i];
            break;
        }
    }
}

// The lock is held to the end, so the counters on a page belong to one moment, and threads that
// want to count wait meanwhile.
std::string ServerMetrics::render(const Gauges& gauges) const {
    std::lock_guard lock(mutex_);
    std::string out;
    out += "# HELP hoglet_build_info The build serving, by version.\n";
    out += "# TYPE hoglet_build_info gauge\n";
    out += std::string("hoglet_build_info{version=\"") + HOGLET_SERVER_VERSION + "\"} 1\n";
    out += "# HELP hoglet_requests_total Requests answered, by endpoint and status.\n";
    out += "# TYPE hoglet_requests_total counter\n";
    // A series exists only once its endpoint and status have occurred, unlike the outcomes below,
    // which are written even at zero.
    for (const auto& [key, count] : requests_) {
        out += "hoglet_requests_total{endpoint=\"" + key.first + "\",status=\"" + std::to_string(key.second) +
               "\"} " + std::to_string(count) + "\n";
    }
    // The order must follow the Restore enum, since the names are picked by index.
    static constexpr const char* restoreNames[] = {"restored", "unknown",   "already_used",
                                                   "expired",  "throttled", "repeated"};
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
    // Taken from the outcome counters above rather than counted apart, so the two can never
    // disagree.
    out += "hoglet_throttled_total{kind=\"restore\"} " +
           std::to_string(restores_[static_cast<size_t>(Restore::Throttled)]) + "\n";
    out += "hoglet_throttled_total{kind=\"upload\"} " +
           std::to_string(uploads_[static_cast<size_t>(Upload::Throttled)]) + "\n";
    out += "# HELP hoglet_store_seconds Time of each call to the store.\n";
    out += "# TYPE hoglet_store_seconds histogram\n";
    // The format wants each bucket to include all smaller ones: stored counts of 2, 1 and 0 are
    // written as 2, 3 and 3. The +Inf line uses the full count, which also covers calls slower
    // than the last bound.
    uint64_t cumulative = 0;
    for (size_t i = 0; i < kBuckets.size(); ++i) {
        cumulative += storeBuckets_[i];
        out += "hoglet_store_seconds_bucket{le=\"" + number(kBuckets[i]) + "\"} " +
               std::to_string(cumulative) + "\n";
    }
    out += "hoglet_store_seconds_bucket{le=\"+Inf\"} " + std::to_string(storeCount_) + "\n";
    out += "hoglet_store_seconds_sum " + number(storeSum_) + "\n";
    out += "hoglet_store_seconds_count " + std::to_string(storeCount_) + "\n";
    out += "# HELP hoglet_request_seconds Time of each request's handler, by endpoint.\n";
    out += "# TYPE hoglet_request_seconds histogram\n";
    for (const auto& [endpoint, h] : latency_) {
        // Starts again at zero for each endpoint, as each has a histogram of its own.
        uint64_t running = 0;
        for (size_t i = 0; i < kRequestBuckets.size(); ++i) {
            running += h.buckets[i];
            out += "hoglet_request_seconds_bucket{endpoint=\"" + endpoint + "\",le=\"" +
                   number(kRequestBuckets[i]) + "\"} " + std::to_string(running) + "\n";
        }
        out += "hoglet_request_seconds_bucket{endpoint=\"" + endpoint + "\",le=\"+Inf\"} " +
               std::to_string(h.count) + "\n";
        out += "hoglet_request_seconds_sum{endpoint=\"" + endpoint + "\"} " + number(h.sum) + "\n";
        out +=
            "hoglet_request_seconds_count{endpoint=\"" + endpoint + "\"} " + std::to_string(h.count) + "\n";
    }
    out += "# HELP hoglet_open_connections Client connections open now.\n";
    out += "# TYPE hoglet_open_connections gauge\n";
    out += "hoglet_open_connections " + std::to_string(gauges.openConnections) + "\n";
    out += "# HELP hoglet_db_connections_in_use Store calls running now, each on a database connection.\n";
    out += "# TYPE hoglet_db_connections_in_use gauge\n";
    out += "hoglet_db_connections_in_use " + std::to_string(gauges.storeCallsRunning) + "\n";
    // Left out without a pool, where a maximum of 0 would read as a real limit.
    if (gauges.storeConnectionsMax > 0) {
        out += "# HELP hoglet_db_connections_max The most database connections this instance opens.\n";
        out += "# TYPE hoglet_db_connections_max gauge\n";
        out += "hoglet_db_connections_max " + std::to_string(gauges.storeConnectionsMax) + "\n";
    }
    // An unknown number is left out, because a 0 would look like an empty store.
    if (gauges.storedSaves) {
        out +=
            "# HELP hoglet_stored_saves Saves held now (as last counted, with this instance's changes "
            "since).\n";
        out += "# TYPE hoglet_stored_saves gauge\n";
        out += "hoglet_stored_saves " + std::to_string(*gauges.storedSaves) + "\n";
    }
    out += "# HELP hoglet_stored_saves_limit The most saves the store may hold (max_stored_saves).\n";
    out += "# TYPE hoglet_stored_saves_limit gauge\n";
    out += "hoglet_stored_saves_limit " + std::to_string(gauges.storedSavesLimit) + "\n";
    out += "# HELP hoglet_log_lines_dropped_total Log lines dropped because the log could not keep up.\n";
    out += "# TYPE hoglet_log_lines_dropped_total counter\n";
    out += "hoglet_log_lines_dropped_total " + std::to_string(gauges.logLinesDropped) + "\n";

    // Zeroed first, so a failed call yields 0 instead of garbage.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are summed apart and then joined: 1.7 s user and 0.6 s system give
    // 1 + 1300000 / 1e6 = 2.3.
    double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    out += "# HELP process_cpu_seconds_total User and system CPU time spent.\n";
    out += "# TYPE process_cpu_seconds_total counter\n";
    out += "process_cpu_seconds_total " + number(cpu) + "\n";
    out += "# HELP process_resident_memory_bytes Resident memory size.\n";
    out += "# TYPE process_resident_memory_bytes gauge\n";
    out += "process_resident_memory_bytes " + number(residentBytes()) + "\n";
    out += "# HELP process_open_fds Open file descriptors.\n";
    out += "# TYPE process_open_fds gauge\n";
    out += "process_open_fds " + std::to_string(openFiles()) + "\n";
    out += "# HELP process_max_fds The most file descriptors the process may open.\n";
    out += "# TYPE process_max_fds gauge\n";
    // The soft limit, the one in force. It goes through number as a double, so an unlimited value
    // comes out in exponent form.
    out += "process_max_fds " + number(static_cast<double>(files.rlim_cur)) + "\n";
    out += "# HELP process_start_time_seconds When the process started, in seconds since the epoch.\n";
    out += "# TYPE process_start_time_seconds gauge\n";
    out += "process_start_time_seconds " + number(startTime_) + "\n";
    return out;
}

}  // namespace server
