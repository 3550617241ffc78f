#pragma once
// "hoglet-server --listen HOST:PORT --db PATH [--config FILE]": runs the server until SIGTERM or
// SIGINT. Once listening it prints one line "listening on HOST:PORT" to standard output (the port is the
// real one also when 0 asked for a free one), which is how a test or a script learns where it is.
#include <ostream>
#include <string>
#include <vector>

namespace server {

class ServeCommand {
public:
    // Returns the process exit code (0 after a clean shutdown, 1 failed, 2 usage error).
    static int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static void printUsage(std::ostream& out);
};

}  // namespace server
