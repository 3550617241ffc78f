#pragma once
// "hoglet-server --listen HOST:PORT --db PATH [--config FILE]": runs the server until SIGTERM or
// SIGINT. Once listening it prints one line "listening on HOST:PORT" to standard output (the port is the
// real one also when 0 asked for a free one), which is how a test or a script learns where it is.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace server {

// The arguments `serve` and `check-config` share: --listen, --db, --config and --web-root, each at
// most once.
struct ServeArguments {
    std::optional<std::string> listen, db, configFile, webRoot;
    // False after telling err what is wrong, followed by the command's usage.
    bool parse(const std::vector<std::string>& args, std::ostream& err, void (*usage)(std::ostream&));
};

class ServeCommand {
public:
    // Returns the process exit code (0 after a clean shutdown, 1 failed, 2 usage error).
    static int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static void printUsage(std::ostream& out);
};

}  // namespace server
