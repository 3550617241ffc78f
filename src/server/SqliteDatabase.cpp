#include "server/SqliteDatabase.h"

#include <pthread.h>

#include <algorithm>

#include "server/Schema.h"
#include "server/ServerLog.h"

namespace server {
namespace {

// New files use 1 KB pages, not SQLite's 4 KB: an upload's entry in the code index lands in a random
// leaf, and every page it dirties is written whole to the log and again by the checkpoint, so smaller
// pages write about half the bytes per upload (and the log's syncs, which wait behind those writes,
// take half the time under load). A file made with other pages keeps them.
constexpr int kNewFilePageSize = 1024;

// A checkpoint is asked for when the log holds this many bytes more than the last one copied (SQLite's
// own default with 4 KB pages). The log starts over only after a checkpoint copied all of it, which one
// running beside a busy writer never quite does; so once the log is long, the writer checkpoints what
// is left itself, right after the checkpoint thread copied all but a few pages (or, failing that, at
// twice the length). That still costs the writer the two disk syncs a checkpoint makes.
constexpr int64_t kCheckpointBytes = 4000 * 1024;
constexpr int64_t kWriterCheckpointBytes = 80000 * 1024;
constexpr int kWriterCheckpointRest = 100;  // pages

int64_t singleInteger(sqlite3* db, const char* sql) {
    base::SqliteStatement query(db, sql);
    return query.step() ? query.integer(0) : 0;
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
    // SQLite's allocation statistics (which nothing here reads) cost a global lock on every allocation
    // of every connection. Only possible before SQLite's first use in the process; later it is a no-op.
    static const int memoryStatusOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)memoryStatusOff;
    try {
        writer_ = open(path);
        // Only a file without tables yet takes the page size; before WAL mode, which fixes it.
        exec(writer_, ("PRAGMA page_size = " + std::to_string(kNewFilePageSize)).c_str());
        exec(writer_, "PRAGMA journal_mode = WAL");
        exec(writer_, "PRAGMA synchronous = FULL");
        migrate();
        const int64_t pageSize = std::max<int64_t>(512, singleInteger(writer_, "PRAGMA page_size"));
        checkpointPages_ = static_cast<int>(kCheckpointBytes / pageSize);
        writerCheckpointPages_ = static_cast<int>(kWriterCheckpointBytes / pageSize);
        reader_ = open(path);
        startCheckpoints(path);
    } catch (...) {
        sqlite3_close_v2(checkpointer_);
        sqlite3_close_v2(reader_);
        sqlite3_close_v2(writer_);
        throw;
    }
}

SqliteDatabase::~SqliteDatabase() {
    if (checkpointThread_.joinable()) {
        {
            std::lock_guard lock(checkpointMutex_);
            stopCheckpoints_ = true;
        }
        checkpointWanted_.notify_one();
        checkpointThread_.join();
    }
    sqlite3_close_v2(checkpointer_);
    sqlite3_close_v2(reader_);
    sqlite3_close_v2(writer_);
}

void SqliteDatabase::migrate() {
    // BEGIN IMMEDIATE: a second process opening the file at the same moment waits for this one.
    SqliteTransaction transaction(writer_);
    exec(writer_, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int64_t found = 0;
    if (singleInteger(writer_, "SELECT COUNT(*) FROM schema_version") == 0) {
        // Files from before the version table hold version 1 when they have the transfers table.
        found = singleInteger(
            writer_, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'transfers'");
        exec(writer_, found ? "INSERT INTO schema_version (version) VALUES (1)"
                            : "INSERT INTO schema_version (version) VALUES (0)");
    } else {
        found = singleInteger(writer_, "SELECT version FROM schema_version");
    }
    Schema::checkNotNewer(static_cast<int>(found));
    const auto& steps = Schema::steps(Schema::Dialect::Sqlite);
    for (int version = static_cast<int>(found) + 1; version <= Schema::VERSION; ++version) {
        exec(writer_, steps[static_cast<size_t>(version) - 1].c_str());
    }
    const std::string record = "UPDATE schema_version SET version = " + std::to_string(Schema::VERSION) +
                               "; PRAGMA user_version = " + std::to_string(Schema::VERSION);
    if (found < Schema::VERSION) exec(writer_, record.c_str());
    transaction.commit();
}

void SqliteDatabase::setWriterSync(Sync sync) {
    if (sync == writerSync_) return;
    exec(writer_, sync == Sync::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");
    writerSync_ = sync;
}

void SqliteDatabase::startCheckpoints(const std::string& path) {
    // Anything but a WAL file on disk (an in-memory database) keeps SQLite's own checkpoints.
    base::SqliteStatement mode(writer_, "PRAGMA journal_mode");
    if (!mode.step() || mode.text(0) != "wal") return;
    const char* file = sqlite3_db_filename(writer_, "main");
    if (file == nullptr || *file == '\0') return;
    checkpointer_ = open(path);
    // Replaces SQLite's automatic checkpoint on the writer (which would run inside a commit).
    sqlite3_wal_hook(writer_, &SqliteDatabase::onCommit, this);
    checkpointThread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "store-ckpoint");
        checkpointLoop();
    });
}

int SqliteDatabase::onCommit(void* self, sqlite3* db, const char* name, int logPages) {
    auto* database = static_cast<SqliteDatabase*>(self);
    int copied = database->checkpointedPages_.load();
    if (logPages < copied) copied = 0;  // the log started over since
    const int rest = logPages - copied;
    const int writerPages = database->writerCheckpointPages_;
    if (logPages >= writerPages && (rest <= kWriterCheckpointRest || logPages >= 2 * writerPages)) {
        // No new pages come while the writer does it, so this one completes and the log starts over.
        // Done just after the checkpoint thread copied nearly everything, it costs the writer little.
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (rest >= database->checkpointPages_ ||
               (logPages >= writerPages && rest > kWriterCheckpointRest)) {
        // Four megabytes more than the last checkpoint copied; or, with a long log, any more than the
        // writer should copy itself.
        {
            std::lock_guard lock(database->checkpointMutex_);
            database->checkpointDue_ = true;
        }
        database->checkpointWanted_.notify_one();
    }
    return SQLITE_OK;
}

void SqliteDatabase::checkpointLoop() {
    std::unique_lock lock(checkpointMutex_);
    while (true) {
        checkpointWanted_.wait(lock, [&] { return checkpointDue_ || stopCheckpoints_; });
        if (stopCheckpoints_) return;
        checkpointDue_ = false;
        lock.unlock();
        // Passive: copies what it can without holding up the writer or the readers; a page a reader
        // still needs waits for the next one. Busy (another process checkpoints): the next request retries.
        int logPages = 0;
        int copied = 0;
        int rc =
            sqlite3_wal_checkpoint_v2(checkpointer_, "main", SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
        if (rc == SQLITE_OK) checkpointedPages_.store(copied);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
            // The writer's own checkpoint still bounds the log; the next request tries again.
            ServerLog::error(std::string("checkpoint of the database log failed: ") + sqlite3_errstr(rc));
        }
        lock.lock();
    }
}

sqlite3* SqliteDatabase::open(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw base::SqliteError("cannot open database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        exec(db, "PRAGMA synchronous = FULL");
        exec(db, "PRAGMA foreign_keys = ON");
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

void SqliteDatabase::exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message); rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw base::SqliteError("SQLite: " + text, sqlite3_extended_errcode(db));
    }
}

bool SqliteDatabase::unavailable(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
            return true;
        default:
            return false;
    }
}

}  // namespace server
