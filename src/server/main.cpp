// hoglet-server: the developer's server for Hoglet (save transfer, notices, ad kinds, redirect, time).
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "server/BackupCommand.h"
#include "server/CheckConfigCommand.h"
#include "server/NoticeCommand.h"
#include "server/ServeCommand.h"
#include "server/ServerLog.h"

namespace {

void printHelp(std::ostream& out) {
    out << "hoglet-server: the developer's server for Hoglet\n\nusage:\n";
    server::ServeCommand::printUsage(out);
    server::NoticeCommand::printUsage(out);
    server::BackupCommand::printUsage(out);
    server::CheckConfigCommand::printUsage(out);
    out << "  hoglet-server --version\n"
           "  hoglet-server --help\n\nSee hoglet-server(8) and docs/server.md for the endpoints and the "
           "config file.\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Only the first argument is looked at here, so "notice --help" goes on to the notice command
    // with "--help" among its arguments.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        printHelp(std::cout);
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        // HOGLET_VERSION has to be a string literal, since it is joined to its neighbours at
        // compile time.
        std::cout << "hoglet-server " HOGLET_VERSION "\n";
        return 0;
    }
    // Drops the command word: "backup a b" leaves {a, b}. With no arguments the offset is 0,
    // because begin() + 1 would lie past the end.
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    int code = 0;
    if (!args.empty() && args[0] == "notice") {
        code = server::NoticeCommand::run(rest, std::cout, std::cerr);
    } else if (!args.empty() && args[0] == "backup") {
        code = server::BackupCommand::run(rest, std::cout, std::cerr);
    } else if (!args.empty() && args[0] == "check-config") {
        code = server::CheckConfigCommand::run(rest, std::cout, std::cerr);
    } else {
        // Serving is the default and gets args whole, as no command word was taken off: the first
        // option must not be lost. A mistyped command lands here too.
        code = server::ServeCommand::run(args, std::cout, std::cerr);
    }
    // Each branch sets code instead of returning, so that all four commands pass through this
    // flush before the process ends.
    server::ServerLog::flush(std::chrono::seconds(2));  // the log is written by a thread of its own
    return code;
}
