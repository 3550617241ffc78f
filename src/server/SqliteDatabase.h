#pragma once
// The server's SQLite file: WAL journal, synchronous=FULL (a commit that returned is on disk, so an
// acknowledged upload survives a crash or kill right after the answer), a busy timeout so the notice
// commands can work while the server runs, and the schema (versioned; see Schema.h). One connection writes
// and one reads, each behind its own lock: SQLite connections are not shared between threads here, and in WAL
// mode the notice list can be read while an upload commits.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "base/SqliteStatement.h"
#include "server/SqliteTransaction.h"
#include "server/StoreError.h"

namespace server {

class SqliteDatabase {
public:
    // Opens (creating if needed) the file and its schema. Throws base::SqliteError.
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs fn(sqlite3*) holding the writing connection.
    template <class F>
    auto withWriter(F&& fn) {
        std::lock_guard lock(writerMutex_);
        return translated([&] {
            setWriterSync(Sync::Full);
            return fn(writer_);
        });
    }
    // Runs fn(sqlite3*) holding the writing connection with its commits not synced to disk: for data
    // that may be lost in a power cut (throttle counts), so it costs no disk sync of its own. The next
    // synced commit makes it durable too.
    template <class F>
    auto withUnsyncedWriter(F&& fn) {
        std::lock_guard lock(writerMutex_);
        return translated([&] {
            setWriterSync(Sync::Off);
            return fn(writer_);
        });
    }
    // Runs fn(sqlite3*) holding the reading connection.
    template <class F>
    auto withReader(F&& fn) {
        std::lock_guard lock(readerMutex_);
        return translated([&] { return fn(reader_); });
    }

    static void exec(sqlite3* db, const char* sql);
    // Whether an SQLite failure means the file cannot be used for now (another process holds the lock
    // past the busy time-out, the disk is full or failing, the file turned read-only) rather than a
    // fault in the request or the data.
    static bool unavailable(int code);

private:
    // Runs fn(), turning the failures unavailable() names into StoreUnavailable.
    template <class F>
    static auto translated(F&& fn) {
        try {
            return fn();
        } catch (const base::SqliteError& e) {
            if (unavailable(e.code())) throw StoreUnavailable(e.what(), (e.code() & 0xff) == SQLITE_FULL);
            throw;
        }
    }
    sqlite3* open(const std::string& path);
    // Creates the tables or brings them to this build's version; refuses a newer file (SchemaError).
    void migrate();
    enum class Sync { Full, Off };
    // Under writerMutex_: the writer's synchronous setting, changed only when it differs.
    void setWriterSync(Sync sync);
    void startCheckpoints(const std::string& path);
    void checkpointLoop();
    static int onCommit(void* self, sqlite3* db, const char* name, int logPages);

    std::mutex writerMutex_;
    std::mutex readerMutex_;
    sqlite3* writer_ = nullptr;
    Sync writerSync_ = Sync::Full;
    sqlite3* reader_ = nullptr;
    sqlite3* checkpointer_ = nullptr;
    std::thread checkpointThread_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWanted_;
    bool checkpointDue_ = false;
    std::atomic<int> checkpointedPages_{0};  // of the log, by the last checkpoint
    // Log lengths, in this file's pages, at which a checkpoint is asked for and the writer does one.
    int checkpointPages_ = 1000;
    int writerCheckpointPages_ = 20000;
    bool stopCheckpoints_ = false;
};

}  // namespace server
