/*
 * Parses the backup command's arguments, settles which database file is meant, and copies it to a
 * new file with SQLite's online backup. run() turns the outcome into messages and an exit code,
 * while copySqlite() does the work: copy into a ".partial" file beside the target, check it, close
 * it, sync it, rename it over the target, sync the folder. That order is what makes the target
 * either the old file or a complete new one. Failures travel as exceptions, with UsageError kept
 * apart so that mistakes in the command line print the usage and return 2.
 */
#include "server/BackupCommand.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include "base/SqliteStatement.h"
#include "server/Config.h"
#include "server/ServerSecret.h"
#include "server/ServerStores.h"

namespace server {
namespace {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How long the copy waits for a moment when the file can be read (another process may hold it
// exclusively for a moment, e.g. while it recovers the log).
constexpr auto kBusyFor = std::chrono::seconds(30);

// Closes the connection on each way out of a scope, exceptions included. A copy of a Handle would
// close the same connection a second time, so keep it a local that is not copied.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

sqlite3* openFile(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    if (int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr); rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails; it carries the message
        // and must still be closed. It is null only when there was no memory for it, and then the
        // text comes from the code alone.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

void syncFile(const std::string& path, bool directory) {
    const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot sync " + path + " to disk");
    }
    ::close(fd);
}

std::string single(sqlite3* db, const char* sql) {
    base::SqliteStatement query(db, sql);
    return query.step() ? query.text(0) : "";
}

// Copies the live file at `source` to `target` (see the header); returns what the copy holds, for the
// operator.
std::string copySqlite(const std::string& source, const std::string& target) {
    if (!std::filesystem::exists(source)) throw std::runtime_error("no database at " + source);
    Handle from{openFile(source, SQLITE_OPEN_READWRITE)};
    const std::filesystem::path finalPath = std::filesystem::absolute(target);
    // Beside the target, so that rename() stays within one folder and can replace the target in
    // one step.
    const std::string temp = finalPath.string() + ".partial";
    auto removeTemp = [&] {
        std::error_code ignored;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(temp + suffix, ignored);
    };
    // An earlier run that was killed may have left these; a stale journal next to a new file could
    // be taken for its own.
    removeTemp();
    std::string held;
    try {
        {
            // The inner block closes this connection before the file is synced and renamed.
            Handle to{openFile(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)};
            sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
            if (backup == nullptr)
                throw std::runtime_error(std::string("cannot start the copy: ") + sqlite3_errmsg(to.db));
            // All pages in one step, under one read of the source: a consistent moment, which commits
            // after it cannot make the copy start over (a copy in pieces restarts on every one of them).
            const auto giveUp = std::chrono::steady_clock::now() + kBusyFor;
            int rc = SQLITE_OK;
            while (true) {
                // -1 asks for all remaining pages, so success is SQLITE_DONE, not SQLITE_OK. Busy
                // and locked are retried every 50 ms; the deadline is looked at after the attempt,
                // so at least one is made and the last code is what gets reported.
                rc = sqlite3_backup_step(backup, -1);
                if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || std::chrono::steady_clock::now() > giveUp)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // Comes before rc is looked at, so that the backup object is freed on failure too and
            // the target connection may be used again for the check.
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                throw std::runtime_error(std::string("the copy failed: ") + sqlite3_errstr(rc));
            // A copy that does not read back whole is no backup.
            const std::string check = single(to.db, "PRAGMA quick_check");
            if (check != "ok") throw std::runtime_error("the copy does not check out: " + check);
            // (A file of an older version may lack what is counted here; the copy is as good.)
            auto has = [&](const std::string& table) {
                base::SqliteStatement query(to.db, "SELECT COUNT(*) FROM sqlite_master WHERE name = ?");
                query.bind(1, table);
                return query.step() && query.integer(0) == 1;
            };
            held = "schema version " +
                   (has("schema_version") ? single(to.db, "SELECT MAX(version) FROM schema_version") : "1");
            if (has("save_shards"))
                held +=
                    ", " + single(to.db, "SELECT COALESCE(SUM(used), 0) FROM save_shards") + " saves waiting";
        }
        // Data first, then the name: a crash after the rename must not leave FILE pointing at
        // pages that never reached the disk. The folder sync makes the rename itself last.
        syncFile(temp, false);
        std::filesystem::rename(temp, finalPath);
        syncFile(finalPath.parent_path().string(), true);
    } catch (...) {
        removeTemp();
        throw;
    }
    removeTemp();  // what SQLite may have left beside the copy
    return held;
}

}  // namespace

void BackupCommand::printUsage(std::ostream& out) {
    out << "  hoglet-server backup --db PATH FILE\n"
           "      a consistent copy of the SQLite database PATH at FILE, also while the server runs\n"
           "      (--config FILE may stand for --db; for PostgreSQL use pg_dump)\n";
}

int BackupCommand::run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        std::optional<std::string> db, configFile, target;
        // Each argument picks the slot it fills: --db and --config take the next argument whatever
        // it looks like, so a value may start with dashes, while a bare word is the target.
        for (size_t i = 0; i < args.size(); ++i) {
            std::optional<std::string>* option = args[i] == "--db"       ? &db
                                                 : args[i] == "--config" ? &configFile
                                                                         : nullptr;
            if (option) {
                if (i + 1 >= args.size()) throw UsageError("option " + args[i] + " needs a value");
                if (*option) throw UsageError("given twice: " + args[i]);
                *option = args[++i];
            } else if (args[i].rfind("--", 0) == 0) {
                throw UsageError("unknown option " + args[i]);
            } else if (target) {
                throw UsageError("unexpected argument " + args[i]);
            } else {
                target = args[i];
            }
        }
        Config config = configFile ? Config::fromFile(*configFile) : Config{};
        if (db) config.setDatabaseFromCommandLine(*db);
        if (config.databasePath.empty()) throw UsageError("missing --db");
        if (!target) throw UsageError("missing FILE");
        if (ServerStores::isPostgres(config.databasePath)) {
            err << "hoglet-server: a PostgreSQL database is backed up with PostgreSQL's own tool, e.g.\n"
                   "  pg_dump --format=custom --file="
                << *target << " '" << ServerStores::describe(config.databasePath)
                << "'\n(keep the key file with the dump)\n";
            return 1;
        }
        // Compares the files themselves, so a link or another spelling of the path is caught too;
        // otherwise the rename could put the copy in the live database's place. A target that does
        // not exist yet yields false through the error code.
        std::error_code same;
        if (std::filesystem::equivalent(config.databasePath, *target, same))
            throw UsageError("FILE is the database itself");
        const std::string held = copySqlite(config.databasePath, *target);
        const std::string key =
            config.secret ? std::string("the secret in the config file")
                          : config.secretFile.value_or(ServerSecret::defaultPathFor(config.databasePath));
        out << "backed up " << config.databasePath << " to " << *target << " (" << held << "); keep " << key
            << " with it: without the key no code in it can be restored\n";
        return 0;
    } catch (const UsageError& e) {
        err << "hoglet-server: " << e.what() << "\nusage:\n";
        printUsage(err);
        return 2;
    } catch (const std::exception& e) {
        err << "hoglet-server: backup failed: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace server
