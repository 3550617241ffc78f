#pragma once
// `hoglet --headless --script -` kept running while a test talks to it line by line, for scenarios
// where something outside the game has to change between two commands (a file, a lock, a server).
#include <sys/types.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class LiveSession {
public:
    explicit LiveSession(const std::vector<std::string>& args);
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    // Sends script lines (each ends with a line break).
    void send(const std::string& lines);
    // The next answer line that is a JSON object (a dump, an error...); throws after `timeoutSeconds`.
    nlohmann::json next(int timeoutSeconds = 60);
    // Sends `lines` and "dump", and answers the dump.
    nlohmann::json dumpAfter(const std::string& lines);
    // Ends the script and answers the exit code.
    int finish(int timeoutSeconds = 60);
    // What the game wrote on standard error so far (the session keeps it in a file).
    std::string errors() const;

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffered_;
    std::string errFile_;
};
