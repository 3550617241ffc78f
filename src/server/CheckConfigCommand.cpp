/*
 * Goes through the settings the server would start with and reports the first thing that stands in
 * its way, or a one-line summary. run() parses the arguments with ServeArguments, builds a Config
 * from the file and the command line, validates it, then tests the files and folders it names. A
 * key or database file that does not exist yet is judged by its folder through checkCreatable(),
 * so that the check need not create it. A problem found on the way is thrown and ends in the one
 * catch, with exit code 1.
 */
#include "server/CheckConfigCommand.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "server/Config.h"
#include "server/ServeCommand.h"
#include "server/ServerSecret.h"
#include "server/ServerStores.h"

namespace server {
namespace {

std::string hostPort(const std::string& host, int port) {
    // An IPv6 host is put back in brackets, so "::1" and 8080 give "[::1]:8080", the form that can
    // be read back.
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// The folder a file would be created in must exist and take it.
void checkCreatable(const std::string& path, const std::string& what) {
    // Made absolute first: a bare name such as "pets.db" has an empty parent path, which would
    // fail the folder test.
    std::filesystem::path parent = std::filesystem::absolute(path).parent_path();
    if (!std::filesystem::is_directory(parent))
        throw ConfigError(what + " " + path + ": the folder " + parent.string() + " does not exist");
    if (::access(parent.c_str(), W_OK) != 0)
        throw ConfigError(what + " " + path + ": the folder " + parent.string() + " is not writable");
}

}  // namespace

void CheckConfigCommand::printUsage(std::ostream& out) {
    out << "  hoglet-server check-config [--listen HOST:PORT] [--db PATH] [--config FILE] [--web-root DIR]\n"
           "      read the settings as the server would with the same arguments, and say what is wrong\n";
}

int CheckConfigCommand::run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ServeArguments parsed;
    if (!parsed.parse(args, err, &CheckConfigCommand::printUsage)) return 2;
    const auto& listen = parsed.listen;
    const auto& db = parsed.db;
    const auto& configFile = parsed.configFile;
    const auto& webRoot = parsed.webRoot;
    try {
        Config config = configFile ? Config::fromFile(*configFile) : Config{};
        if (listen) config.setListen(*listen);
        if (db) config.setDatabaseFromCommandLine(*db);
        if (webRoot) config.webRoot = *webRoot;
        // Runs after the command line has been applied, since what counts is the combination: --db
        // may supply the database the file leaves out.
        config.validate();
        // The files the server reads at start.
        if (config.otherAppsPageFile && !std::ifstream(*config.otherAppsPageFile))
            throw ConfigError("cannot read other-apps page " + *config.otherAppsPageFile);
        if (config.webRoot && !std::filesystem::is_directory(*config.webRoot))
            throw ConfigError("web root " + *config.webRoot + " is not a folder");
        const bool postgres = ServerStores::isPostgres(config.databasePath);
        std::string key = "the secret in the config file";
        if (!config.secret) {
            key = config.secretFile.value_or(ServerSecret::defaultPathFor(config.databasePath));
            if (std::filesystem::exists(key)) {
                // The loaded key is not used; a failure can show only as an exception, which the
                // catch below reports.
                ServerSecret::load(key);
            } else {
                checkCreatable(key, "key file");
                // Every instance on one PostgreSQL database must then be given the same file.
                key += postgres ? " (made on first start; give every instance the same one)"
                                : " (made on first start)";
            }
        }
        // A PostgreSQL address is no path, so it gets no file test; an existing SQLite file is not
        // opened here.
        if (!postgres && !std::filesystem::exists(config.databasePath)) {
            checkCreatable(config.databasePath, "database");
        }
        out << "config OK: listen " << hostPort(config.listenHost, config.listenPort) << ", database "
            << ServerStores::describe(config.databasePath)
            << (postgres || std::filesystem::exists(config.databasePath) ? "" : " (made on first start)")
            << ", key " << key;
        if (config.metricsHost) out << ", metrics on " << hostPort(*config.metricsHost, config.metricsPort);
        if (config.webRoot) out << ", web root " << *config.webRoot;
        out << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "hoglet-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace server
