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
    LogLevel echoLevel = LogLevel::Debug;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "debug";
}

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.echo && level >= s.echoLevel) {
        std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(text.size()), text.data());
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

ScopedLogSilencer::ScopedLogSilencer() : previous_(Log::echo()) { Log::setEcho(false); }
ScopedLogSilencer::~ScopedLogSilencer() { Log::setEcho(previous_); }

bool logContains(LogLevel level, std::string_view needle) {
    for (const auto& line : Log::snapshot()) {
        if (line.level == level && line.text.find(needle) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine
