/*
 * Turns a device description into a command line and runs the game binary once through runProcess,
 * with the whole script as its input.
 */
#include "support/ScriptSession.h"

#include <gtest/gtest.h>

std::vector<std::string> scriptArgs(const TempDir& dir, const ScriptDevice& device) {
    std::vector<std::string> args{"--data-dir", dir.path(), "--clock", device.clock};
    if (!device.lang.empty()) args.insert(args.end(), {"--lang", device.lang});
    if (!device.seed.empty()) args.insert(args.end(), {"--seed", device.seed});
    if (device.offline) args.insert(args.end(), {"--set", "server.baseUrl=http://127.0.0.1:9/"});
    args.insert(args.end(), device.extra.begin(), device.extra.end());
    return args;
}

ProcessResult runHoglet(const std::vector<std::string>& args, const std::string& script,
                        const std::map<std::string, std::string>& env) {
    std::vector<std::string> all = {"--headless", "--script", "-"};
    all.insert(all.end(), args.begin(), args.end());
    std::map<std::string, std::string> e = env;
    // emplace leaves an existing entry alone, so a TZ given in `env` wins over UTC.
    e.emplace("TZ", "UTC");
    return runProcess(HOGLET_BINARY, all, script, e);
}

std::vector<nlohmann::json> runScript(const TempDir& dir, const ScriptDevice& device,
                                      const std::string& script) {
    ProcessResult r = runHoglet(scriptArgs(dir, device), script);
    // A wrong exit code fails the test and prints both outputs, but the lines are still returned
    // to the caller.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    return r.jsonLines();
}
