#pragma once
// The engine's log: debug, info, warning and error lines. Lines from the echo level up go to standard
// error (unless silenced) and to the sink (the window's log file); every line, whatever its level,
// goes into a capture buffer that the script mode's `log` command and tests read.
// Much of what the game logs comes from outside (a pet's name, a notice's link, a server's reply), so
// every line is written with its control characters escaped (see escapeForLog): one line is one
// line, and nothing in it can move a terminal's cursor or forge another entry.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

const char* logLevelName(LogLevel level);  // "debug", "info", "warning", "error"
// The level of a name as written in the settings ("error", "warning", "info", "debug").
std::optional<LogLevel> parseLogLevel(std::string_view name);

// `text` with everything that is not ordinary printable text written as an escape: a line break,
// carriage return and tab as \n, \r and \t, other C0 controls and DEL as \xNN, the C1 controls and
// the text-direction controls (embeddings, overrides, isolates, marks) as \uNNNN, and each byte
// that is not part of well-formed UTF-8 as \xNN. Everything else, CJK and emoji included, is kept
// byte for byte; a backslash itself stays as it is.
std::string escapeForLog(std::string_view text);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void debug(std::string_view text) { write(LogLevel::Debug, text); }
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    // The game's own tracing written at error level (the dialogs' texts, the suggested-name list):
    // captured as an error, as the game wrote it, but echoed only at the debug level, because it
    // reports nothing wrong and a player's run would otherwise show it on every start.
    static void errorTrace(std::string_view text) { write(LogLevel::Error, text, true); }
    // Every way in: the text is escaped (escapeForLog) for the echo, the sink and the capture alike.
    static void write(LogLevel level, std::string_view text, bool trace = false);

    // Lines written since the previous call (the capture buffer is bounded; oldest lines drop).
    static std::vector<LogLine> take();
    // Every line still held, without clearing (tests search it).
    static std::vector<LogLine> snapshot();
    static void clear();

    // Echo to standard error; on by default.
    static void setEcho(bool echo);
    static bool echo();
    // Lowest level echoed to standard error and the sink (capture keeps everything); a player's run
    // shows warnings and errors only, so that is the default.
    static void setEchoLevel(LogLevel level);
    static LogLevel echoLevel();
    // Also receives every echoed line, formatted as on standard error, with its newline (even while
    // the echo is silenced). An empty function removes it.
    static void setSink(std::function<void(std::string_view line)> sink);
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
