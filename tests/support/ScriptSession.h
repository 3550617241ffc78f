#pragma once
// The script-session driver: `hoglet --headless --script -` run as a player's device would run it,
// on a data folder of the test's, with the script text on standard input.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunProcess.h"
#include "support/TempDir.h"

// The device a session runs on. Unset fields leave the program's own default.
struct ScriptDevice {
    std::string clock = "2024-01-01T00:00:00Z";
    std::string lang;  // "" = the program's default language
    std::string seed;  // "" = the program's default seed
    // The developer's server at a loopback port where nothing listens, so no session reaches the
    // network by accident; false leaves the server address to the settings.
    bool offline = true;
    std::vector<std::string> extra;  // further arguments, e.g. {"--set", "ads.ready.x=false"}
};

// Arguments that turn the stand-in SDK's interstitial frequency cap off (for `extra`), for
// sessions that test the ad placements' own flows.
inline std::vector<std::string> adCapOffArgs() {
    return {"--set", "ads.firstDelaySeconds=0", "--set", "ads.minIntervalSeconds=0"};
}

// The command line for a session on `dir` (the arguments after "--script -").
std::vector<std::string> scriptArgs(const TempDir& dir, const ScriptDevice& device = {});

// `hoglet --headless --script - <args>` with the script text on standard input (in UTC unless `env`
// says otherwise).
ProcessResult runHoglet(const std::vector<std::string>& args, const std::string& script,
                        const std::map<std::string, std::string>& env = {});

// One session that is expected to end well (exit code 0, checked here): its JSON lines.
std::vector<nlohmann::json> runScript(const TempDir& dir, const ScriptDevice& device,
                                      const std::string& script);
