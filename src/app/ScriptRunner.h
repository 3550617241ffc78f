#pragma once
// The script mode: one command a line, `#` starts a comment; each answering command prints one JSON
// object on its own line. A bad command or argument prints {"error":"..."} and the run goes on; the
// exit code at the end is then 1.
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class GameApp;
namespace engine {
class World;
}

// Thrown by a command handler for a bad argument; becomes {"error": what()}.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScriptCall {
    std::string command;
    std::vector<std::string> args;  // split at blanks
    std::string rest;               // everything after the command, as written (for `input TEXT`)
    // Argument helpers that throw ScriptError with a clear message.
    const std::string& arg(size_t i, const char* what) const;
    double number(size_t i, const char* what) const;
    int64_t integer(size_t i, const char* what) const;
    // The same, refusing anything outside [min, max] (and a number that is not finite): an argument
    // far out of range would overflow the clock or keep the game busy for ever.
    double number(size_t i, const char* what, double min, double max) const;
    int64_t integer(size_t i, const char* what, int64_t min, int64_t max) const;
};

class ScriptRunner {
public:
    // A handler answers the JSON to print, or nullopt for a command that prints nothing.
    using Handler = std::function<std::optional<nlohmann::json>(GameApp&, const ScriptCall&)>;
    using DumpField = std::function<nlohmann::json(GameApp&)>;

    explicit ScriptRunner(GameApp& app);
    void addCommand(std::string name, Handler handler);
    void addDumpField(std::string name, DumpField field);

    // Runs every line; answers the process exit code (0, or 1 after any error).
    int run(std::istream& in, std::ostream& out);
    // One line; answers true when the script should stop (quit).
    bool runLine(const std::string& line, std::ostream& out);
    nlohmann::json dump();
    bool failed() const { return failed_; }
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

private:
    GameApp& app_;
    std::map<std::string, Handler> commands_;
    std::vector<std::pair<std::string, DumpField>> dumpFields_;
    bool failed_ = false;
    bool quit_ = false;
};
