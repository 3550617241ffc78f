// hoglet-server: the developer's server for Hoglet (save transfer, notices, ad kinds, redirect, time).
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "server/NoticeCommand.h"
#include "server/ServeCommand.h"
#include "server/ServerLog.h"

namespace {

void printHelp(std::ostream& out) {
    out << "hoglet-server: the developer's server for Hoglet\n\nusage:\n";
    server::ServeCommand::printUsage(out);
    server::NoticeCommand::printUsage(out);
    out << "  hoglet-server --help\n\nSee docs/server.md for the endpoints and the config file.\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        printHelp(std::cout);
        return 0;
    }
    int code = !args.empty() && args[0] == "notice"
                   ? server::NoticeCommand::run({args.begin() + 1, args.end()}, std::cout, std::cerr)
                   : server::ServeCommand::run(args, std::cout, std::cerr);
    server::ServerLog::flush(std::chrono::seconds(2));  // the log is written by a thread of its own
    return code;
}
