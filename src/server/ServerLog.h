#pragma once
// The server's log: one line per event, each starting with the UTC time, on standard error or in a
// file (log_file). Lines go through a bounded queue to a thread of their own that writes them, so a
// log that stalls (a full pipe nobody reads, a slow disk) never holds up a request, the health check
// or a shutdown: once the queue is full, new lines are dropped and counted instead. Nothing secret is
// ever passed here: transfer codes, their hashes and the server secret stay out of the log.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

class ServerLog {
public:
    static void info(std::string_view text) { write("info", text); }
    static void warning(std::string_view text) { write("warning", text); }
    static void error(std::string_view text) { write("error", text); }
    static void write(std::string_view level, std::string_view text);
    // Queues a line that is already whole (the access log's JSON lines).
    static void writeLine(std::string_view line);
    // Now in UTC with milliseconds, as the lines start: "2025-01-01T12:00:00.123Z".
    static std::string timestamp();

    // Writes to this file (appending, created if missing) from now on instead of standard error.
    // Throws std::runtime_error when it cannot be opened.
    static void openFile(const std::string& path);
    // Opens the file again under its name (after logrotate moved it away); standard error stays as
    // it is. False, with the old file kept, when it cannot be opened.
    static bool reopen();
    // Lines dropped because the queue was full (the writer could not keep up or was stuck).
    static uint64_t droppedLines();
    // Waits until every queued line is written, at most `timeout`; false when some are left.
    static bool flush(std::chrono::milliseconds timeout);

    // Turns the log off and on (tests that expect error lines keep their output readable).
    static void setEnabled(bool enabled);
};

}  // namespace server
