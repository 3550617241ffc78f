#pragma once
// The durable preference store. Every key lives in memory, so reads never touch the disk; save()
// writes every change since the last save to one SQLite table in a single transaction (WAL journal,
// full sync), so a flush lands whole or not at all even when the process is killed or the power fails
// in the middle of it.
//
// A damaged file (not a database, failing its integrity check, missing the table) is moved aside as
// "<file>.damaged-<n>" with an error line in the log, and the store starts from whatever entries could
// still be read from it. A file that cannot be opened at all (no permission, no folder) gives an error
// line and an empty store; save() then keeps trying and answers false until it can write.
//
// A file that exists but could not be read is never written over by what memory holds meanwhile:
// those values were made up without it (savedStateUnread() says so, and the game makes no new pet on
// them). When such a file opens at last, its entries replace memory's, unsaved changes included, and
// reloadCount() grows so the game rebuilds its scene from them. A file that can be read but not
// written (a read-only folder, a full disk) is read as it stands and the game goes on from it. A save
// that fails while the game runs keeps its changes in memory; retry() writes them once it can. Every
// trouble, and its end, is also handed to the game as a notice for the player.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/Prefs.h"

struct sqlite3;

namespace engine {

class SqlitePrefs : public Prefs {
public:
    // Opens (or creates, with its folder) the store at `file`.
    explicit SqlitePrefs(std::filesystem::path file);
    // An orderly shutdown flushes what is still pending, like the phone's store does when the app quits.
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    static std::unique_ptr<Prefs> open(std::filesystem::path file);

    int32_t getInt(std::string_view key, int32_t defaultValue = 0) const override;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;
    bool hasKey(std::string_view key) const override;
    void setInt(std::string_view key, int32_t value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool save() override;
    std::vector<std::pair<std::string, PrefValue>> entries() const override;
    std::vector<PrefsNotice> takeNotices() override;
    bool retry() override;
    bool savedStateUnread() const override { return storedUnread_; }
    uint64_t reloadCount() const override { return reloads_; }

    const std::filesystem::path& file() const { return file_; }
    // True while the file is open for writing.
    bool isOpen() const { return db_ != nullptr; }
    // Keys written since the last successful save.
    size_t pendingCount() const { return dirty_.size(); }

private:
    using ValueMap = std::map<std::string, PrefValue, std::less<>>;

    enum class OpenStatus { Ok, Missing, Damaged, Unavailable };

    OpenStatus tryOpen(sqlite3** out, std::string& why);
    bool createEmptyFile(std::string& why);
    bool moveDamagedAside(std::filesystem::path& movedTo, std::string& why) const;
    // Opens the file for writing, repairing or creating it as needed, and merges its entries into
    // memory (memory wins, unless memory was made up without the file). False, with an error line,
    // when it cannot be written.
    bool openForWriting();
    bool writePending();
    // Raises the Unavailable (or CannotSave) notice once for each stretch of time the store cannot be
    // opened.
    void reportCannotOpen();
    // Every change is on disk: ends a stretch of failed saves, with the SavedAgain notice if the
    // player was told of trouble.
    void wroteEverything();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    ValueMap values_;
    std::set<std::string, std::less<>> dirty_;
    // The file exists (or could not be checked) but its entries were not read in full.
    bool storedUnread_ = false;
    bool unavailableReported_ = false;
    bool saveFailing_ = false;     // the last save while open failed; its changes wait for retry()
    bool committed_ = false;       // a write of this run reached the file
    bool owesSavedAgain_ = false;  // a trouble was reported and has not ended yet
    std::string lastWhy_;          // why the last attempt to open failed
    PrefsNotice::Cause lastCause_ = PrefsNotice::Cause::Other;
    std::vector<PrefsNotice> notices_;
    uint64_t reloads_ = 0;
    int openWaitMs_ = 2000;  // how long an open waits for another copy of the game to let go
};

}  // namespace engine
