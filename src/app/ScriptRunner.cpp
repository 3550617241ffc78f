/*
 * Runs a script line by line: splits each into a command and its arguments, calls the handler
 * registered under that name and writes its JSON answer as one line. Handlers and the argument
 * helpers report trouble by throwing; runLine() turns that into an error line and sets failed_,
 * which run() turns into the exit code. Commands must be added before the lines that use them run.
 */
#include "app/ScriptRunner.h"

#include <sstream>

#include "app/GameApp.h"
#include "engine/World.h"

const std::string& ScriptCall::arg(size_t i, const char* what) const {
    if (i >= args.size()) throw ScriptError(command + ": missing " + what);
    return args[i];
}

double ScriptCall::number(size_t i, const char* what) const {
    const std::string& s = arg(i, what);
    try {
        size_t used = 0;
        double v = std::stod(s, &used);
        // The whole word must be used up: for "12abc" stod stops after 2 of 5 characters, so it is
        // refused. The throw stands after the try block because catch (...) would swallow it.
        if (used == s.size()) return v;
    } catch (...) {
    }
    throw ScriptError(command + ": " + what + " must be a number, got '" + s + "'");
}

int64_t ScriptCall::integer(size_t i, const char* what) const {
    const std::string& s = arg(i, what);
    try {
        size_t used = 0;
        long long v = std::stoll(s, &used);
        // "1.5" is refused here, as stoll stops at the point with 1 of 3 characters used.
        if (used == s.size()) return v;
    } catch (...) {
    }
    throw ScriptError(command + ": " + what + " must be an integer, got '" + s + "'");
}

namespace {

std::string shortNumber(double v) {
    std::ostringstream out;
    // The default precision of 6 would show a limit of 1234567 as 1.23457e+06.
    out.precision(15);
    out << v;
    return out.str();
}

}  // namespace

double ScriptCall::number(size_t i, const char* what, double min, double max) const {
    const double v = number(i, what);
    // Written as a negated test because stod accepts "nan", and NaN would slip through v < min ||
    // v > max.
    if (!(v >= min && v <= max))
        throw ScriptError(command + ": " + what + " must lie between " + shortNumber(min) + " and " +
                          shortNumber(max) + ", got '" + args[i] + "'");
    return v;
}

int64_t ScriptCall::integer(size_t i, const char* what, int64_t min, int64_t max) const {
    const int64_t v = integer(i, what);
    if (v < min || v > max)
        throw ScriptError(command + ": " + what + " must lie between " + std::to_string(min) + " and " +
                          std::to_string(max) + ", got '" + args[i] + "'");
    return v;
}

ScriptRunner::ScriptRunner(GameApp& app) : app_(app) {}

void ScriptRunner::addCommand(std::string name, Handler handler) {
    // Adding a name again replaces its earlier handler.
    commands_[std::move(name)] = std::move(handler);
}

void ScriptRunner::addDumpField(std::string name, DumpField field) {
    // A replaced field keeps its place, so dump() goes on calling the fields in the order they
    // were first added.
    for (auto& [n, f] : dumpFields_) {
        if (n == name) {
            f = std::move(field);
            return;
        }
    }
    dumpFields_.emplace_back(std::move(name), std::move(field));
}

nlohmann::json ScriptRunner::dump() {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [name, field] : dumpFields_) {
        // A field that throws leaves an error entry under its own name, and the others are still
        // dumped. This does not set failed_.
        try {
            out[name] = field(app_);
        } catch (const std::exception& e) {
            out[name] = nlohmann::json{{"error", e.what()}};
        }
    }
    return out;
}

bool ScriptRunner::runLine(const std::string& rawLine, std::ostream& out) {
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    // Only a '#' that comes first on the line starts a comment; a later one is part of the
    // arguments.
    if (first == std::string::npos || line[first] == '#') return false;
    line = line.substr(first);

    ScriptCall call;
    size_t space = line.find_first_of(" \t");
    call.command = line.substr(0, space);
    if (space != std::string::npos) {
        // The rest keeps its inner blanks while args loses them: "input a  b" gives the rest "a
        // b" and the args "a" and "b". Blanks alone after the command give an empty rest.
        call.rest = line.substr(line.find_first_not_of(" \t", space) == std::string::npos
                                    ? line.size()
                                    : line.find_first_not_of(" \t", space));
        std::istringstream words(call.rest);
        std::string w;
        while (words >> w) call.args.push_back(w);
    }
    auto it = commands_.find(call.command);
    // A command calls into the game directly (taps, dumps, settings): in the game's world.
    engine::WorldScope running(app_.world());
    try {
        if (it == commands_.end()) throw ScriptError("unknown command: " + call.command);
        auto answer = it->second(app_, call);
        // The replace handler substitutes invalid UTF-8, on which dump() would otherwise throw. In
        // the catch blocks below, such a throw would leave runLine().
        if (answer) out << answer->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } catch (const ScriptError& e) {
        failed_ = true;
        out << nlohmann::json{{"error", e.what()}}.dump(-1, ' ', false,
                                                        nlohmann::json::error_handler_t::replace)
            << '\n';
    } catch (const std::exception& e) {
        failed_ = true;
        out << nlohmann::json{{"error", std::string(call.command) + ": " + e.what()}}.dump(
                   -1, ' ', false, nlohmann::json::error_handler_t::replace)
            << '\n';
    }
    // Lets a program reading through a pipe see this answer before it sends the next line.
    out.flush();
    return quit_;
}

int ScriptRunner::run(std::istream& in, std::ostream& out) {
    std::string line;
    // The game may end itself too (the exit panel's exit, the SDK's exit dialog).
    while (!quit_ && !app_.quitRequested() && std::getline(in, line)) {
        if (runLine(line, out)) break;
    }
    // Reached however the loop ended, so the store is written on quit and at end of input alike. A
    // failed write alone makes the exit code 1.
    if (!app_.flush()) failed_ = true;
    return failed_ ? 1 : 0;
}
