/*
 * Turns the command line into a running server and sees it through to an exit code. run blocks the
 * stop signals, merges the settings, opens the log, the secret and the stores, binds the sockets
 * and then stays in server.run(). Meanwhile one thread takes SIGTERM, SIGINT and SIGHUP in turn,
 * and a first SIGTERM makes it start another that waits out the drain. Either of them may call
 * server.stop(), which ends the serving. The signal thread is then joined before the drain thread,
 * because it is the one that creates it.
 */
#include "server/ServeCommand.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "server/Config.h"
#include "server/HogletServer.h"
#include "server/ServerLog.h"
#include "server/ServerSecret.h"
#include "server/ServerStores.h"

namespace server {

// Each option points target at its own field, so one check and one assignment serve all four.
// Fields filled before a failure keep their values, so the object is of use only after true.
bool ServeArguments::parse(const std::vector<std::string>& args, std::ostream& err,
                           void (*usage)(std::ostream&)) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string>* target = nullptr;
        if (args[i] == "--listen") target = &listen;
        if (args[i] == "--db") target = &db;
        if (args[i] == "--config") target = &configFile;
        if (args[i] == "--web-root") target = &webRoot;
        // The optional itself is tested, not its text, so an empty value counts as given. `--db a
        // --db b` fails at the second --db as given twice, and a lone `--db` at the end as a
        // missing value; an option both repeated and last is reported as given twice.
        if (target == nullptr || i + 1 >= args.size() || *target) {
            err << "hoglet-server: "
                << (target == nullptr ? "unknown argument " + args[i]
                                      : (*target ? "given twice: " : "missing value for ") + args[i])
                << "\nusage:\n";
            usage(err);
            return false;
        }
        *target = args[++i];
    }
    return true;
}

// Writes only the indented body, since parse has already written the usage heading. The signature
// must stay the one parse takes as a function pointer.
void ServeCommand::printUsage(std::ostream& out) {
    out << "  hoglet-server --listen HOST:PORT --db PATH [--config FILE] [--web-root DIR]\n"
           "      HOST:PORT  where to listen (default 127.0.0.1:8787; port 0 picks a free one)\n"
           "      PATH       an SQLite file (created if missing), or postgresql://... for a database\n"
           "                 that several servers share\n"
           "      FILE       a JSON config file (keys: see docs/server.md)\n"
           "      DIR        the web build's folder (build-web), served as the game's page\n";
}

int ServeCommand::run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ServeArguments parsed;
    if (!parsed.parse(args, err, &ServeCommand::printUsage)) return 2;
    // Named references rather than a structured binding: lambdas below capture them.
    const auto& listen = parsed.listen;
    const auto& db = parsed.db;
    const auto& configFile = parsed.configFile;
    const auto& webRoot = parsed.webRoot;

    // Signals are taken by one thread with sigwait, so they must be blocked before any other thread
    // (the HTTP workers) exists; the workers inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a client gone mid-answer is an error return, not the end of the server

    try {
        // Later sources win: defaults, then the config file, then the command line. validate runs
        // after all three, so it judges the final mix, and before the log file, the secret and the
        // stores are opened.
        Config config = configFile ? Config::fromFile(*configFile) : Config{};
        if (listen) config.setListen(*listen);
        if (db) config.setDatabaseFromCommandLine(*db);
        if (webRoot) config.webRoot = *webRoot;
        config.validate();
        if (config.logFile) ServerLog::openFile(*config.logFile);
        // A secret in the settings wins; without one it is loaded or created in secretFile, or
        // failing that at a path derived from the database's.
        std::string secret = config.secret ? *config.secret
                                           : ServerSecret::loadOrCreate(config.secretFile.value_or(
                                                 ServerSecret::defaultPathFor(config.databasePath)));
        // Declared before the server, so it is destroyed after it: the server is handed objects
        // that belong to these stores.
        auto stores = ServerStores::open(config.databasePath, config.storeOptions());
        std::string host = config.listenHost;
        int requestedPort = config.listenPort;
        HogletServer server(config, stores->transfers(), stores->notices(), stores->throttle(), secret);
        int port = server.bind(host, requestedPort);
        if (config.metricsHost) {
            int metricsPort = server.bindMetrics(*config.metricsHost, config.metricsPort);
            ServerLog::info("metrics on " +
                            (config.metricsHost->find(':') != std::string::npos
                                 ? "[" + *config.metricsHost + "]"
                                 : *config.metricsHost) +
                            ":" + std::to_string(metricsPort));
        }

        // SIGTERM (a rolling restart, systemctl stop): /healthz answers 503 for drain_seconds while
        // requests are still served, then the server stops; SIGINT, or a second SIGTERM, stops it at
        // once. SIGHUP reopens the log file and rereads the settings that may change while running.
        std::atomic<bool> done{false};
        std::mutex drainMutex;
        std::condition_variable drainCut;
        bool stopNow = false;
        std::thread drainThread;
        // A reread starts from the file alone, so the command line's values must be laid over it
        // again; otherwise a SIGHUP would bring back file settings that were overridden at
        // startup.
        auto applyCommandLine = [&](Config& next) {
            if (listen) next.setListen(*listen);
            if (db) next.setDatabaseFromCommandLine(*db);
            if (webRoot) next.webRoot = *webRoot;
        };
        std::thread signalThread([&] {
            bool draining = false;
            while (!done.load()) {
                int received = 0;
                // done is checked again after the wait because the wake-up at shutdown is itself a
                // SIGHUP, which would otherwise be handled as a request to reread the settings.
                if (sigwait(&stopSignals, &received) != 0 || done.load()) break;
                if (received == SIGHUP) {
                    if (!ServerLog::reopen()) ServerLog::error("SIGHUP: cannot reopen the log file");
                    if (!configFile) {
                        ServerLog::info("SIGHUP: log reopened; no config file to reread");
                        continue;
                    }
                    try {
                        Config next = Config::fromFile(*configFile);
                        applyCommandLine(next);
                        next.validate();
                        ServerLog::info("SIGHUP: log reopened, " + *configFile +
                                        " reread: " + server.reload(next));
                    } catch (const std::exception& e) {
                        ServerLog::error(std::string("SIGHUP: the settings were not changed: ") + e.what());
                    }
                    continue;
                }
                if (received == SIGTERM && !draining) {
                    draining = true;
                    // Read once, when the drain begins, so a SIGHUP during the drain does not
                    // change the wait under way. The thread takes it by value because this block's
                    // variable is gone long before the wait ends.
                    const int64_t seconds = server.drainSeconds();
                    ServerLog::info("received SIGTERM, shutting down after draining for " +
                                    std::to_string(seconds) + " s");
                    server.beginDrain();
                    drainThread = std::thread([&, seconds] {
                        std::unique_lock lock(drainMutex);
                        drainCut.wait_for(lock, std::chrono::seconds(seconds), [&] { return stopNow; });
                        lock.unlock();
                        server.stop();
                    });
                    continue;
                }
                ServerLog::info(std::string("received ") + (received == SIGTERM ? "SIGTERM" : "SIGINT") +
                                ", shutting down");
                {
                    // Set under the mutex so the drain thread cannot miss it between testing
                    // stopNow and going to sleep. With a drain of 30 s, a SIGINT 5 s after the
                    // SIGTERM stops the server at 5 s, and the drain thread then wakes and calls
                    // stop as well.
                    std::lock_guard lock(drainMutex);
                    stopNow = true;
                }
                drainCut.notify_all();
                server.stop();
            }
        });

        // An IPv6 host needs brackets to keep its colons apart from the port's: ::1 with 8787
        // becomes [::1]:8787.
        std::string where =
            (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
        ServerLog::info("listening on " + where + " with database " +
                        ServerStores::describe(config.databasePath));
        out << "listening on " << where << std::endl;
        bool served = server.run();
        done.store(true);
        // done must be set first. SIGHUP is blocked in that thread, so it stays pending until
        // sigwait takes it, even if the thread is busy at this moment.
        pthread_kill(signalThread.native_handle(), SIGHUP);  // wake the waiter
        signalThread.join();
        {
            std::lock_guard lock(drainMutex);
            stopNow = true;
        }
        drainCut.notify_all();
        // drainThread is assigned only by the signal thread, so it can be read here without a lock
        // once that thread is joined. It must end before this scope does, as it uses the server,
        // the mutex and the condition variable by reference.
        if (drainThread.joinable()) drainThread.join();
        ServerLog::info(served ? "stopped" : "serving failed");
        // A log that does not take its lines does not hold up the exit for long.
        ServerLog::flush(std::chrono::seconds(2));
        return served ? 0 : 1;
    } catch (const std::exception& e) {
        err << "hoglet-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace server
