#pragma once
// "hoglet-server check-config [--listen HOST:PORT] [--db PATH] [--config FILE] [--web-root DIR]": reads
// the settings exactly as serving with the same arguments would, and the files they name, without
// starting anything, creating anything or contacting the database; says what it would serve, or what
// is wrong. For a deployment's checks and a unit's ExecStartPre.
#include <ostream>
#include <string>
#include <vector>

namespace server {

class CheckConfigCommand {
public:
    // Returns the process exit code (0 the settings work, 1 they do not, 2 usage error).
    static int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static void printUsage(std::ostream& out);
};

}  // namespace server
