#pragma once
// The engine's log: debug, warning and error lines. Lines go to standard error (unless silenced)
// and into a capture buffer that the script mode's `log` command and tests read.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Warning, Error };

const char* logLevelName(LogLevel level);  // "debug", "warning", "error"

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void debug(std::string_view text) { write(LogLevel::Debug, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // Lines written since the previous call (the capture buffer is bounded; oldest lines drop).
    static std::vector<LogLine> take();
    // Every line still held, without clearing (tests search it).
    static std::vector<LogLine> snapshot();
    static void clear();

    // Echo to standard error; on by default.
    static void setEcho(bool echo);
    static bool echo();
    // Lowest level echoed to standard error (capture keeps everything).
    static void setEchoLevel(LogLevel level);
};

// Silences the echo for the scope of a test that expects error lines; restores it afterwards.
class ScopedLogSilencer {
public:
    ScopedLogSilencer();
    ~ScopedLogSilencer();
    ScopedLogSilencer(const ScopedLogSilencer&) = delete;
    ScopedLogSilencer& operator=(const ScopedLogSilencer&) = delete;

private:
    bool previous_;
};

// True when a captured line (since the last take/clear) of `level` contains `needle`.
bool logContains(LogLevel level, std::string_view needle);

}  // namespace engine
