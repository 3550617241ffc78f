/*
 * Builds each log line in a local string and writes it to standard error with a single fwrite
 * under one mutex. Both writers return early when the shared flag is off. The mutex and the flag
 * are function statics, made on first use.
 */
#include "server/ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace server {
namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

std::atomic<bool>& enabledFlag() {
    static std::atomic<bool> enabled{true};
    return enabled;
}

}  // namespace

std::string ServerLog::timestamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[96];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return stamp;
}

void ServerLog::write(std::string_view level, std::string_view text) {
    if (!enabledFlag().load()) return;
    std::string stamp = timestamp();
    std::string line;
    // Room for the 24-character stamp, the level, two spaces and the newline: 34 with "warning".
    line.reserve(text.size() + 48);
    line.append(stamp).append(" ").append(level).append(" ");
    // A line is one line: control characters from the outside (a decoded path) cannot forge entries.
    for (char c : text) line.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
    line.push_back('\n');
    // Taken only now, so threads can format their lines in parallel.
    std::lock_guard lock(logMutex());
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void ServerLog::writeLine(std::string_view text) {
    if (!enabledFlag().load()) return;
    std::string line;
    line.reserve(text.size() + 1);
    // Without the cast, bytes above 0x7f would be negative where char is signed and turn into '?',
    // which would spoil UTF-8 text.
    for (char c : text) line.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
    line.push_back('\n');
    std::lock_guard lock(logMutex());
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void ServerLog::setEnabled(bool enabled) {
    enabledFlag().store(enabled);
}

}  // namespace server
