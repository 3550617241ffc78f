/*
 * Keeps one log state for the whole program behind a mutex: the captured lines, the echo settings
 * and the sink. write() decides whether a line is echoed, formats it once for both standard error
 * and the sink, then captures it either way. The other Log functions take the same lock for a
 * short read or change, and logContains() searches a copy.
 */
#include "engine/Log.h"

#include <cstdio>
#include <deque>

namespace engine {
namespace {

constexpr size_t kMaxCaptured = 20000;

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> lines;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Warning;
    std::function<void(std::string_view)> sink;
};

// Built on first use, so a line logged during another file's static initialisation finds the state
// ready.
LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "debug";
}

// Compares against logLevelName(), so the two agree on spelling. Case counts: "Warning" gives
// nullopt.
std::optional<LogLevel> parseLogLevel(std::string_view name) {
    for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        if (name == logLevelName(level)) return level;
    return std::nullopt;
}

void Log::write(LogLevel level, std::string_view text, bool trace) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Levels compare in declared order: with the echo level at Warning, Error is shown and Info is
    // not. A trace line ignores its own level.
    bool shown = trace ? s.echoLevel == LogLevel::Debug : level >= s.echoLevel;
    if (shown && (s.echo || s.sink)) {
        std::string line = std::string("[") + logLevelName(level) + "] ";
        line.append(text);
        line += '\n';
        if (s.echo) std::fwrite(line.data(), 1, line.size(), stderr);
        // The sink runs with the mutex held, and std::mutex is not recursive, so a sink must not
        // call back into Log.
        if (s.sink) s.sink(line);
    }
    s.lines.push_back({level, std::string(text)});
    if (s.lines.size() > kMaxCaptured) s.lines.pop_front();
}

std::vector<LogLine> Log::take() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<LogLine> out(s.lines.begin(), s.lines.end());
    s.lines.clear();
    return out;
}

std::vector<LogLine> Log::snapshot() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

void Log::setEcho(bool echo) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

bool Log::echo() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.echo;
}

void Log::setEchoLevel(LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echoLevel = level;
}

LogLevel Log::echoLevel() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.echoLevel;
}

void Log::setSink(std::function<void(std::string_view line)> sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

// The old setting is read before the echo goes off, so silencers nest: an inner one saves false
// and puts false back.
ScopedLogSilencer::ScopedLogSilencer() : previous_(Log::echo()) {
    Log::setEcho(false);
}
ScopedLogSilencer::~ScopedLogSilencer() {
    Log::setEcho(previous_);
}

bool logContains(LogLevel level, std::string_view needle) {
    for (const auto& line : Log::snapshot()) {
        if (line.level == level && line.text.find(needle) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine
