#include "engine/SqlitePrefs.h"

#include <errno.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <limits>
#include <optional>
#include <utility>

#include "base/SqliteStatement.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, int_value INTEGER, text_value "
    "TEXT)";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, int_value, text_value) VALUES (?1, ?2, ?3, ?4) ON CONFLICT(key) DO UPDATE "
    "SET "
    "type = excluded.type, int_value = excluded.int_value, text_value = excluded.text_value";

using base::SqliteError;
using base::SqliteStatement;

// Not a database, or a database whose pages do not hold together.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What the player can do about a failure: free space, fix the folder's rights, close the other copy.
PrefsNotice::Cause causeOf(int rc, int sysErrno) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT)
        return PrefsNotice::Cause::DiskFull;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return PrefsNotice::Cause::InUse;
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH ||
        sysErrno == EACCES || sysErrno == EPERM || sysErrno == EROFS)
        return PrefsNotice::Cause::NoPermission;
    return PrefsNotice::Cause::Other;
}

bool isBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// SQLite does not always say why a file could not be used (an index file it could not make reads as
// "unable to open"): then the file and its folder are asked directly.
PrefsNotice::Cause probeCause(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    else if (errno == EROFS || errno == EACCES || errno == EPERM)
        return PrefsNotice::Cause::NoPermission;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (::access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
        return PrefsNotice::Cause::NoPermission;
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) == 0 && space.f_bavail == 0) return PrefsNotice::Cause::DiskFull;
    return PrefsNotice::Cause::Other;
}

// The file as an SQLite URI: every byte but the unreserved ones and "/" escaped.
std::string fileUri(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

sqlite3* openConnection(const std::string& file, int flags, int& rc, int* sysErrno = nullptr,
                        int busyMs = 2000) {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (sysErrno) *sysErrno = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the game holding the file briefly is waited for, not treated as an error.
    sqlite3_busy_timeout(db, busyMs);
    return db;
}

using ValueMap = std::map<std::string, PrefValue, std::less<>>;

// One row of (key, type, int_value, text_value); nullopt when it does not hold a well-formed entry.
std::optional<std::pair<std::string, PrefValue>> rowEntry(const SqliteStatement& s) {
    if (s.type(0) != SQLITE_TEXT) return std::nullopt;
    const std::string type = s.text(1);
    if (type == "int" && s.type(2) == SQLITE_INTEGER) {
        const int64_t v = s.integer(2);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return std::pair{s.text(0), PrefValue(static_cast<int32_t>(v))};
    }
    if (type == "text" && s.type(3) == SQLITE_TEXT) return std::pair{s.text(0), PrefValue(s.text(3))};
    return std::nullopt;
}

// Reads every well-formed row into `out` (keys already there are kept). Stops at the first read
// error, keeping the rows before it (its code in `failCode`). True when the whole table was read.
bool readRows(sqlite3* db, ValueMap& out, size_t& malformed, int* failCode = nullptr) {
    try {
        SqliteStatement select(db, "SELECT key, type, int_value, text_value FROM prefs");
        while (select.step()) {
            if (auto entry = rowEntry(select))
                out.try_emplace(std::move(entry->first), std::move(entry->second));
            else
                ++malformed;
        }
        return true;
    } catch (const SqliteError& e) {
        if (failCode) *failCode = e.code();
        return false;
    }
}

// Reads the whole file without writing anything. A WAL file in a folder that takes no new files (read
// only, or a full disk) cannot even be read the usual way, since the journal's index beside it cannot
// be made; then, as long as no journal beside it holds changes the file lacks, the file alone is
// read as it stands. Never while another program holds it: that one may be writing it.
bool readWithoutWriting(const fs::path& file, ValueMap& out) {
    int rc;
    size_t malformed = 0;
    int failCode = SQLITE_OK;
    if (sqlite3* ro = openConnection(file.string(), SQLITE_OPEN_READONLY, rc)) {
        const bool whole = readRows(ro, out, malformed, &failCode);
        sqlite3_close(ro);
        if (whole) return true;
    } else {
        failCode = rc;
    }
    if (isBusy(failCode) || isDamage(failCode)) return false;
    std::error_code ec;
    const fs::path wal = fs::path(file.string() + "-wal");
    const bool walHere = fs::exists(wal, ec);
    if (ec || (walHere && (fs::file_size(wal, ec) > 0 || ec))) return false;
    out.clear();
    malformed = 0;
    sqlite3* frozen =
        openConnection(fileUri(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, rc);
    if (!frozen) return false;
    const bool whole = readRows(frozen, out, malformed);
    sqlite3_close(frozen);
    if (!whole) out.clear();
    return whole;
}

// Reads what a damaged file still gives back. A scan stops at the first lost page, so after a failed
// scan the rows are fetched one by one: a lost page then costs only the rows that were on it.
void rescueRows(sqlite3* db, ValueMap& out) {
    // Lets SQLite read a file that is shorter than its header says instead of refusing it outright.
    sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    size_t malformed = 0;
    if (readRows(db, out, malformed)) return;
    try {
        SqliteStatement probe(db, "SELECT key, type, int_value, text_value FROM prefs WHERE rowid = ?1");
        // Rows are numbered densely from 1 (keys are never deleted); a long run of misses is the end.
        constexpr int64_t kGiveUpAfter = 20000;
        for (int64_t rowid = 1, lastHit = 0; rowid - lastHit <= kGiveUpAfter; ++rowid) {
            probe.bind(1, rowid);
            bool hit = false;
            try {
                hit = probe.step();
            } catch (const SqliteError&) {
                // a lost page: this row is gone, the next ones may still read
            }
            if (hit) {
                lastHit = rowid;
                if (auto entry = rowEntry(probe))
                    out.try_emplace(std::move(entry->first), std::move(entry->second));
            }
            probe.reset();
        }
    } catch (const SqliteError&) {
        // the table itself cannot be read: nothing to rescue
    }
}

void syncPath(const fs::path& path, bool directory) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

fs::path withSuffix(const fs::path& file, const std::string& suffix) {
    fs::path out = file;
    out += suffix;
    return out;
}

}  // namespace

SqlitePrefs::SqlitePrefs(fs::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    if (ec)
        Log::error("prefs: cannot create the folder " + file_.parent_path().string() + ": " + ec.message());

    if (openForWriting()) {
        writePending();  // entries rescued from a damaged file go into the fresh one at once
        return;
    }
    // Not writable: still show the player what the file holds, if it can be read at all.
    bool readInFull = false;
    if (values_.empty() && fs::is_regular_file(file_, ec)) {
        ValueMap read;
        readInFull = readWithoutWriting(file_, read);
        // Part of the rows is no base to go on from: the game would fill the gaps with new values
        // and later write them over the stored ones.
        if (readInFull) values_ = std::move(read);
        if (readInFull && !values_.empty())
            Log::warning("prefs: read " + std::to_string(values_.size()) + " entries from " + file_.string() +
                         " but cannot write it");
    }
    // Only a file known to be absent holds nothing that memory could overwrite.
    const bool knownMissing = !fs::exists(file_, ec) && !ec;
    if (!knownMissing && !readInFull) {
        storedUnread_ = true;
        Log::error("prefs: " + file_.string() +
                   " could not be read; nothing will be written to it until it can be, and then its "
                   "entries replace the ones made meanwhile");
    }
    // Later attempts come from saves and retries while the game runs: they must not stall a frame long.
    openWaitMs_ = 200;
    reportCannotOpen();
}

SqlitePrefs::~SqlitePrefs() {
    if (!dirty_.empty()) save();
    if (db_) sqlite3_close(db_);
}

std::unique_ptr<Prefs> SqlitePrefs::open(fs::path file) {
    return std::make_unique<SqlitePrefs>(std::move(file));
}

int32_t SqlitePrefs::getInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* value = std::get_if<int32_t>(&it->second);
    return value ? *value : defaultValue;
}

std::string SqlitePrefs::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

bool SqlitePrefs::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SqlitePrefs::setInt(std::string_view key, int32_t value) {
    auto [it, inserted] = values_.insert_or_assign(std::string(key), value);
    dirty_.insert(it->first);
}

void SqlitePrefs::setString(std::string_view key, std::string_view value) {
    auto [it, inserted] = values_.insert_or_assign(std::string(key), std::string(value));
    dirty_.insert(it->first);
}

bool SqlitePrefs::save() {
    if (!db_ && !openForWriting()) {
        Log::error("prefs: save failed; " + std::to_string(dirty_.size()) + " changes kept in memory");
        reportCannotOpen();
        return false;
    }
    return writePending();
}

bool SqlitePrefs::retry() {
    if (!db_) {
        if (!openForWriting()) return false;
        return writePending();
    }
    // Only what a failed save left behind: other changes wait for the game's own next save.
    if (!saveFailing_) return true;
    return writePending();
}

std::vector<PrefsNotice> SqlitePrefs::takeNotices() {
    return std::exchange(notices_, {});
}

void SqlitePrefs::reportCannotOpen() {
    if (db_ || unavailableReported_) return;
    unavailableReported_ = true;
    owesSavedAgain_ = true;
    // Without its entries nothing may be built as if the store were new; with them (or with no file
    // at all) the game goes on and only the writing waits.
    const auto kind = storedUnread_ ? PrefsNotice::Kind::Unavailable : PrefsNotice::Kind::CannotSave;
    notices_.push_back(PrefsNotice{.kind = kind, .cause = lastCause_, .why = lastWhy_});
}

void SqlitePrefs::wroteEverything() {
    if (saveFailing_) {
        saveFailing_ = false;
        sqlite3_busy_timeout(db_, 2000);
    }
    if (!owesSavedAgain_) return;
    owesSavedAgain_ = false;
    Log::warning("prefs: " + file_.string() + " is written again");
    notices_.push_back(PrefsNotice{.kind = PrefsNotice::Kind::SavedAgain});
}

std::vector<std::pair<std::string, PrefValue>> SqlitePrefs::entries() const {
    return {values_.begin(), values_.end()};
}

SqlitePrefs::OpenStatus SqlitePrefs::tryOpen(sqlite3** out, std::string& why) {
    std::error_code ec;
    const auto status = fs::status(file_, ec);
    if (!fs::exists(status)) {
        if (ec && ec != std::errc::no_such_file_or_directory) {
            why = ec.message();
            lastCause_ = causeOf(SQLITE_CANTOPEN, ec.value());
            return OpenStatus::Unavailable;
        }
        return OpenStatus::Missing;
    }
    if (!fs::is_regular_file(status)) {
        why = "not a regular file";
        lastCause_ = PrefsNotice::Cause::Other;
        return OpenStatus::Unavailable;
    }

    int rc;
    int sysErrno = 0;
    sqlite3* db = openConnection(file_.string(), SQLITE_OPEN_READWRITE, rc, &sysErrno, openWaitMs_);
    if (!db) {
        why = sqlite3_errstr(rc);
        lastCause_ = causeOf(rc, sysErrno);
        return isDamage(rc) ? OpenStatus::Damaged : OpenStatus::Unavailable;
    }
    auto fail = [&](int code, std::string reason = {}) {
        why = reason.empty() ? std::string(sqlite3_errmsg(db)) : std::move(reason);
        lastCause_ = causeOf(code, sqlite3_system_errno(db));
        // A statement may still be open at this point; the connection closes once it is finalised.
        sqlite3_close_v2(db);
        return isDamage(code) ? OpenStatus::Damaged : OpenStatus::Unavailable;
    };

    try {
        {
            SqliteStatement journal(db, "PRAGMA journal_mode=WAL");
            if (!journal.step()) return fail(SQLITE_DONE);
            const std::string mode = journal.text(0);
            if (mode != "wal") return fail(SQLITE_CANTOPEN, "journal mode stays " + mode);
        }
        if (sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(sqlite3_extended_errcode(db));
        {
            SqliteStatement check(db, "PRAGMA quick_check");
            if (!check.step()) return fail(SQLITE_DONE);
            const std::string verdict = check.text(0);
            if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + verdict);
        }
    } catch (const SqliteError& e) {
        return fail(e.code());
    }
    try {
        SqliteStatement table(db, "SELECT key, type, int_value, text_value FROM prefs LIMIT 0");
    } catch (const SqliteError& e) {
        // A sound database without our table is not ours, or lost its schema.
        return fail((e.code() & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : e.code());
    }
    *out = db;
    return OpenStatus::Ok;
}

bool SqlitePrefs::createEmptyFile(std::string& why) {
    // The file is built under another name and renamed into place, so the store's file, whenever it
    // exists, holds the table: a file without it can only be damage.
    const fs::path fresh = withSuffix(file_, ".new");
    std::error_code ec;
    for (const char* suffix : {".new", ".new-journal", ".new-wal", ".new-shm", "-wal", "-shm"})
        fs::remove(withSuffix(file_, suffix), ec);

    int rc;
    int sysErrno = 0;
    sqlite3* db = openConnection(fresh.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, rc, &sysErrno);
    if (!db) {
        why = sqlite3_errstr(rc);
        lastCause_ = causeOf(rc, sysErrno);
        return false;
    }
    const bool built = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
                       sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK &&
                       sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!built) {
        why = sqlite3_errmsg(db);
        lastCause_ = causeOf(sqlite3_extended_errcode(db), sqlite3_system_errno(db));
    }
    const bool closed = sqlite3_close(db) == SQLITE_OK;
    if (!built || !closed) {
        if (built) why = "could not close the new file";
        fs::remove(fresh, ec);
        return false;
    }
    syncPath(fresh, false);
    fs::rename(fresh, file_, ec);
    if (ec) {
        why = ec.message();
        lastCause_ = causeOf(SQLITE_CANTOPEN, ec.value());
        fs::remove(fresh, ec);
        return false;
    }
    syncPath(file_.has_parent_path() ? file_.parent_path() : fs::path("."), true);
    return true;
}

bool SqlitePrefs::moveDamagedAside(fs::path& movedTo, std::string& why) const {
    std::error_code ec;
    fs::path target;
    for (int n = 1; n < 100000; ++n) {
        target = withSuffix(file_, ".damaged-" + std::to_string(n));
        if (!fs::exists(target, ec) && !fs::exists(withSuffix(target, "-wal"), ec)) break;
    }
    fs::rename(file_, target, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    // Its journal belongs with it; left beside a new file it would be replayed into that one.
    const fs::path wal = withSuffix(file_, "-wal");
    if (fs::exists(wal, ec)) {
        if (fs::file_size(wal, ec) > 0) fs::rename(wal, withSuffix(target, "-wal"), ec);
        fs::remove(wal, ec);  // empty, or it could not be moved
    }
    fs::remove(withSuffix(file_, "-shm"), ec);
    syncPath(file_.has_parent_path() ? file_.parent_path() : fs::path("."), true);
    movedTo = target;
    return true;
}

bool SqlitePrefs::openForWriting() {
    std::string why;
    sqlite3* db = nullptr;
    OpenStatus status = tryOpen(&db, why);
    auto failed = [&](const std::string& line) {
        lastWhy_ = why;
        if (lastCause_ == PrefsNotice::Cause::Other) lastCause_ = probeCause(file_);
        Log::error(line);
        return false;
    };
    if (status == OpenStatus::Missing) {
        if (!createEmptyFile(why)) return failed("prefs: cannot create " + file_.string() + ": " + why);
        status = tryOpen(&db, why);
    }
    if (status == OpenStatus::Damaged) {
        // Rescue what still reads back before the file goes.
        ValueMap rescued;
        int rc;
        if (sqlite3* ro = openConnection(file_.string(), SQLITE_OPEN_READONLY, rc)) {
            rescueRows(ro, rescued);
            sqlite3_close(ro);
        }
        const size_t rescuedCount = rescued.size();

        fs::path movedTo;
        std::string moveWhy;
        if (!moveDamagedAside(movedTo, moveWhy)) {
            const std::string damage = why;
            why = moveWhy;
            lastCause_ = PrefsNotice::Cause::NoPermission;
            return failed("prefs: " + file_.string() + " is damaged (" + damage +
                          ") and cannot be moved aside: " + moveWhy);
        }
        Log::error("prefs: " + file_.string() + " was damaged (" + why + "); moved it to " +
                   movedTo.string() + " and kept the " + std::to_string(rescuedCount) +
                   " entries that could be read");
        std::error_code absEc;
        fs::path shownAt = fs::absolute(movedTo, absEc);
        notices_.push_back(PrefsNotice{
            .kind = PrefsNotice::Kind::Damaged, .why = why, .movedTo = absEc ? movedTo : shownAt});
        if (storedUnread_) {
            // Memory was made up without the file: what it still gave back counts, not memory.
            values_ = std::move(rescued);
            dirty_.clear();
            storedUnread_ = false;
            ++reloads_;
        } else {
            for (auto& [key, value] : rescued) values_.try_emplace(key, std::move(value));
        }
        // The new file starts empty: everything held in memory has to be written to it.
        for (const auto& [key, value] : values_) dirty_.insert(key);
        if (!createEmptyFile(why)) return failed("prefs: cannot create " + file_.string() + ": " + why);
        status = tryOpen(&db, why);
    }
    if (status != OpenStatus::Ok) return failed("prefs: cannot open " + file_.string() + ": " + why);

    ValueMap stored;
    size_t malformed = 0;
    if (!readRows(db, stored, malformed)) {
        why = sqlite3_errmsg(db);
        lastCause_ = causeOf(sqlite3_extended_errcode(db), sqlite3_system_errno(db));
        sqlite3_close(db);
        return failed("prefs: cannot read " + file_.string() + ": " + why);
    }
    if (malformed > 0)
        Log::error("prefs: ignored " + std::to_string(malformed) + " malformed entries in " + file_.string());
    if (storedUnread_) {
        // Memory was filled while the file could not be read: the file holds the real state.
        Log::warning("prefs: " + file_.string() + " opened at last; loaded its " +
                     std::to_string(stored.size()) + " entries in place of the " +
                     std::to_string(dirty_.size()) + " changes made while it could not be read");
        values_ = std::move(stored);
        dirty_.clear();
        storedUnread_ = false;
        ++reloads_;
    } else {
        // What was written in memory meanwhile is newer than the file.
        for (auto& [key, value] : stored) values_.try_emplace(key, std::move(value));
    }
    unavailableReported_ = false;
    sqlite3_busy_timeout(db, 2000);
    db_ = db;
    return true;
}

bool SqlitePrefs::writePending() {
    if (dirty_.empty()) {
        wroteEverything();
        return true;
    }
    std::string failedStep;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        failedStep = "begin";
    } else {
        try {
            SqliteStatement upsert(db_, kUpsert);
            failedStep = "write";
            for (const auto& key : dirty_) {
                const PrefValue& value = values_.find(key)->second;
                upsert.bind(1, key);
                if (const auto* i = std::get_if<int32_t>(&value)) {
                    upsert.bind(2, "int").bind(3, int64_t{*i}).bindNull(4);
                } else {
                    upsert.bind(2, "text").bindNull(3).bind(4, std::get<std::string>(value));
                }
                upsert.step();
                upsert.reset();
            }
            failedStep.clear();
        } catch (const SqliteError&) {
            if (failedStep.empty()) failedStep = "prepare";
        }
    }
    if (failedStep.empty() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        failedStep = "commit";
    if (!failedStep.empty()) {
        const std::string message = sqlite3_errmsg(db_);
        PrefsNotice::Cause cause = causeOf(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_));
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (cause == PrefsNotice::Cause::Other) cause = probeCause(file_);
        Log::error("prefs: save to " + file_.string() + " failed at " + failedStep + " (" + message + "); " +
                   std::to_string(dirty_.size()) + " changes kept in memory");
        if (!saveFailing_) {
            saveFailing_ = true;
            owesSavedAgain_ = true;
            // Tries again come from the game's frames: another program holding the file must not
            // stall one for long.
            sqlite3_busy_timeout(db_, 200);
            // Before any write of this run got through, the store cannot be written at all (a full
            // disk opens, and only refuses the first write); after one, a save failed in play.
            const auto kind = committed_ ? PrefsNotice::Kind::SaveFailed : PrefsNotice::Kind::CannotSave;
            notices_.push_back(PrefsNotice{.kind = kind, .cause = cause, .why = message});
        }
        return false;
    }
    dirty_.clear();
    committed_ = true;
    wroteEverything();
    return true;
}

}  // namespace engine
