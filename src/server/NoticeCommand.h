#pragma once
// "hoglet-server notice ...": the operator's tool for the notice list (add, list, remove, import).
// Works on the database file directly, also while the server is running.
#include <ostream>
#include <string>
#include <vector>

namespace server {

class NoticeCommand {
public:
    // args: what follows "notice". Returns the process exit code (0 done, 1 failed, 2 usage error).
    static int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static void printUsage(std::ostream& out);
};

}  // namespace server
