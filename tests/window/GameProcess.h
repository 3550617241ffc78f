#pragma once
// Child processes for the window tests: an X server (Xvfb) and the game in script mode, fed one
// command a line through a pipe and answering one JSON line per answering command.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// A private Xvfb display for the test run (its number is chosen by the server itself).
class XServer {
public:
    ~XServer();
    // False (with `error`) when Xvfb is missing or does not come up.
    bool start(const std::string& screen, std::string& error);
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class GameProcess {
public:
    ~GameProcess();
    // Starts `binary args...` with `env` added (NAME=VALUE); stderr goes to `logFile`.
    bool start(const std::string& binary, const std::vector<std::string>& args,
               const std::vector<std::string>& env, const std::string& logFile, std::string& error);
    // A command that prints nothing (frames, panel-click...).
    void send(const std::string& line);
    // A command that answers one JSON line; nullopt on time-out or when the game has gone.
    std::optional<nlohmann::json> ask(const std::string& line, int timeoutMs = 60000);
    // Closes the game's input and waits for it; answers its exit code (-1 when killed).
    int finish(int timeoutMs = 30000);
    pid_t pid() const { return pid_; }

private:
    std::optional<std::string> readLine(int timeoutMs);
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};

// Runs a command line through the shell and answers its standard output (trimmed), or nullopt when
// it fails.
std::optional<std::string> runTool(const std::string& command);
bool toolInstalled(const std::string& name);
