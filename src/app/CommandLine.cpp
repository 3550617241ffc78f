/*
 * Turns the argument list into a CommandLine in one pass from left to right. Some flags take the
 * next argument as their value, while the shorthand flags append to the same override list that
 * --set fills, in the order given. The first bad flag or value ends the pass with nullopt and a
 * message in error, so a partly filled result is never returned. Help and version are only
 * recorded here; acting on them is left to the caller.
 */
#include "app/CommandLine.h"

#include "engine/Clock.h"
#include "engine/Json.h"
#include "online/TransferLink.h"

// Has to be kept in step with parseCommandLine by hand, since neither is derived from the other.
// The short form -h is accepted but not listed.
const char* usageText() {
    return "usage: hoglet [--headless] [--script FILE|-] [--data-dir DIR] [--clock 2024-01-01T00:00:00Z]\n"
           "              [--config FILE] [--lang CODE] [--seed N] [--set KEY=VALUE]... [--assets DIR]\n"
           "              [--debug-menu] [--review-mode] [--verbose] [--restore-link URL] [--help] "
           "[--version]\n"
           "\n"
           "  --headless        run without a window (tests and automation)\n"
           "  --script FILE     run script commands from FILE ('-' for standard input); one JSON line per "
           "answer\n"
           "  --data-dir DIR    where the preference store and the stand-ins' state live\n"
           "                    (default $XDG_DATA_HOME/hoglet)\n"
           "  --clock ISO       a manual wall clock starting at this instant (script mode moves it)\n"
           "  --config FILE     the settings file (default $XDG_CONFIG_HOME/hoglet/config.json)\n"
           "  --lang CODE       the device language the game sees (ja, en, ko, zh-Hans, zh-Hant, fr...)\n"
           "  --seed N          the random seed (headless default 1)\n"
           "  --set KEY=VALUE   override one setting (VALUE is JSON, or else a text)\n"
           "  --assets DIR      the resource folder (default: the installed assets)\n"
           "  --restore-link URL  offer to restore the pet of a link http(s)://SERVER/play#restore=CODE\n"
           "  --debug-menu      the phone's debug-menu switch on (same as --set activity.debugMenu=true)\n"
           "  --review-mode     the phone's review switch on (same as --set activity.reviewMode=true)\n"
           "  --verbose         show every log line, debug lines too (same as --set log.level=debug)\n"
           "  --help            show this help and exit\n"
           "  --version         show the version and exit\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    cl.app.headless = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the flag and moves i onto it, so that the loop does not read
        // the value as a flag of its own. The text is taken as it is, even with a leading dash,
        // which lets "--script -" mean standard input. When the flag is the last argument, error
        // is set and the caller only has to return.
        auto value = [&](const char* flag) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = std::string(flag) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad flag further along still makes the whole call
            // fail.
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--headless") {
            cl.app.headless = true;
        } else if (a == "--script") {
            auto v = value("--script");
            if (!v) return std::nullopt;
            cl.script = *v;
        } else if (a == "--data-dir") {
            auto v = value("--data-dir");
            if (!v) return std::nullopt;
            cl.app.dataDir = *v;
        } else if (a == "--clock") {
            auto v = value("--clock");
            if (!v) return std::nullopt;
            // The text must name its zone, so that the starting instant does not depend on the
            // machine's own.
            auto t = engine::parseIso8601(*v);
            if (!t) {
                error = "--clock: not an ISO 8601 instant with a zone (e.g. 2024-01-01T00:00:00Z): " + *v;
                return std::nullopt;
            }
            cl.app.clockStart = *t;
        } else if (a == "--config") {
            auto v = value("--config");
            if (!v) return std::nullopt;
            cl.app.configFile = *v;
        } else if (a == "--lang") {
            auto v = value("--lang");
            if (!v) return std::nullopt;
            cl.app.language = *v;
        } else if (a == "--seed") {
            auto v = value("--seed");
            if (!v) return std::nullopt;
            try {
                size_t used = 0;
                unsigned long long s = std::stoull(*v, &used);
                // stoull stops quietly at the first character that is no digit: "12x" gives 12
                // with used at 2 of 3. Comparing the lengths turns that into an error.
                if (used != v->size()) throw std::invalid_argument("junk");
                cl.app.seed = s;
            } catch (...) {
                error = "--seed: not a number: " + *v;
                return std::nullopt;
            }
        } else if (a == "--set") {
            auto v = value("--set");
            if (!v) return std::nullopt;
            // Splits at the first '=', so the value may contain more of them: "a=b=c" gives key
            // "a" and text "b=c". An empty key is refused, an empty value is not.
            size_t eq = v->find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--set: expected KEY=VALUE, got " + *v;
                return std::nullopt;
            }
            std::string key = v->substr(0, eq), text = v->substr(eq + 1);
            nlohmann::json parsed = engine::parseJson(text);
            // Text that parses as JSON keeps its type, so "true" becomes a boolean and "5" a
            // number. Anything else, such as debug without quotes, is stored as a string. A
            // repeated key adds another entry rather than replacing the earlier one.
            cl.app.settingOverrides.emplace_back(key, parsed.is_discarded() ? nlohmann::json(text) : parsed);
        } else if (a == "--assets") {
            auto v = value("--assets");
            if (!v) return std::nullopt;
            cl.app.assetsDir = *v;
        } else if (a == "--restore-link") {
            auto v = value("--restore-link");
            if (!v) return std::nullopt;
            // The link's code is not repeated in the error: it restores a pet.
            cl.app.restoreCode = online::codeFromRestoreLink(*v);
            if (!cl.app.restoreCode) {
                error = "--restore-link: not a restore link (http(s)://SERVER/play#restore=CODE)";
                return std::nullopt;
            }
        } else if (a == "--debug-menu") {
            cl.app.settingOverrides.emplace_back("activity.debugMenu", true);
        } else if (a == "--verbose") {
            cl.verbose = true;
            cl.app.settingOverrides.emplace_back("log.level", "debug");
        } else if (a == "--review-mode") {
            cl.app.settingOverrides.emplace_back("activity.reviewMode", true);
        } else {
            // There are no positional arguments, so a stray word ends up here too.
            error = "unknown flag: " + a;
            return std::nullopt;
        }
    }
    return cl;
}
