#pragma once
// The server's log: one line per event on standard error, each starting with the UTC time. Lines are
// written whole under a lock so the worker threads never interleave. Nothing secret is ever passed
// here: transfer codes, their hashes and the server secret stay out of the log.
#include <string>
#include <string_view>

namespace server {

class ServerLog {
public:
    static void info(std::string_view text) { write("info", text); }
    static void warning(std::string_view text) { write("warning", text); }
    static void error(std::string_view text) { write("error", text); }
    static void write(std::string_view level, std::string_view text);
    // Writes a line that is already whole (the access log's JSON lines) under the same lock.
    static void writeLine(std::string_view line);
    // Now in UTC with milliseconds, as the lines start: "2025-01-01T12:00:00.123Z".
    static std::string timestamp();

    // Turns the log off and on (tests that expect error lines keep their output readable).
    static void setEnabled(bool enabled);
};

}  // namespace server
