#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SqlitePrefs.h"
#include "support/Mounts.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::Prefs;
using engine::PrefValue;
using engine::SqlitePrefs;

namespace {

// Replaces the whole content. The stream is closed on return, so a store opened next sees all the
// bytes. It does not create folders: the parent must exist already.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A missing file reads as an empty string, so comparing with known non-empty bytes also proves
// that the file is there.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The same rules hold for the in-memory store and the durable one.
class PrefsContract : public ::testing::TestWithParam<std::string> {
protected:
    std::unique_ptr<Prefs> make() {
        if (GetParam() == "memory") return engine::makeMemoryPrefs();
        return SqlitePrefs::open(dir_.dir() / "prefs.db");
    }
    TempDir dir_{"prefs"};
};

TEST_P(PrefsContract, DefaultsTypesAndSortedEntries) {
    auto prefs = make();
    EXPECT_EQ(prefs->getInt("hungryParam"), 0);
    EXPECT_EQ(prefs->getInt("hungryParam", 70), 70);
    EXPECT_EQ(prefs->getString("playerName"), "");
    EXPECT_EQ(prefs->getString("playerName", "Hoglet"), "Hoglet");
    EXPECT_FALSE(prefs->hasKey("hungryParam"));

    // Both ends of the 32-bit range, so that a narrowing or a lost sign on the way to the store
    // and back would show.
    prefs->setInt("poolLv", std::numeric_limits<int32_t>::min());
    prefs->setInt("hungryParam", std::numeric_limits<int32_t>::max());
    prefs->setString("playerName", "ハリー");
    // The empty string is a valid key. The length is given because a plain literal would end at
    // the zero byte, and a store that treats values as C strings would return just "a".
    prefs->setString("", std::string("a\0b", 3));
    EXPECT_TRUE(prefs->hasKey("hungryParam"));
    EXPECT_EQ(prefs->getInt("poolLv"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(prefs->getString("playerName"), "ハリー");
    EXPECT_EQ(prefs->getString(""), std::string("a\0b", 3));

    // A key holds one type: the other getter answers its default; writing the other type replaces it.
    EXPECT_EQ(prefs->getString("hungryParam", "none"), "none");
    EXPECT_EQ(prefs->getInt("playerName", -1), -1);
    prefs->setString("poolLv", "3");
    EXPECT_EQ(prefs->getInt("poolLv", -1), -1);
    EXPECT_EQ(prefs->getString("poolLv"), "3");

    EXPECT_TRUE(prefs->save());
    // Sorted by key, with "playerName" before "poolLv" because 'l' comes before 'o'. There are
    // four entries, not five: the string written to "poolLv" took the place of its integer.
    const std::vector<std::pair<std::string, PrefValue>> expected = {
        {"", std::string("a\0b", 3)},
        {"hungryParam", std::numeric_limits<int32_t>::max()},
        {"playerName", std::string("ハリー")},
        {"poolLv", std::string("3")},
    };
    EXPECT_EQ(prefs->entries(), expected);
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsContract, ::testing::Values("memory", "sqlite"));

class SqlitePrefsTest : public ::testing::Test {
protected:
    // The log outlives a single test, so errors left by the previous one would otherwise satisfy
    // errorLogged or upset anyError.
    void SetUp() override { engine::Log::clear(); }
    // The "data" folder does not exist at first. Tests that put raw bytes here create it
    // themselves; the others leave that to the store.
    fs::path file() const { return dir_.dir() / "data" / "prefs.db"; }
    bool errorLogged(std::string_view needle) { return engine::logContains(LogLevel::Error, needle); }
    bool anyError() {
        for (const auto& line : engine::Log::snapshot())
            if (line.level == LogLevel::Error) return true;
        return false;
    }
    TempDir dir_{"prefs"};
    engine::ScopedLogSilencer silence_;
};

TEST_F(SqlitePrefsTest, SavedStateSurvivesReopenWithTypesAndLaterChanges) {
    {
        SqlitePrefs prefs(file());  // creates the missing folder
        prefs.setInt("poolLv", 2);
        prefs.setString("playerName", "Hogs");
        // Text made of digits must stay text. SQLite converts such a value to a number when the
        // column has numeric affinity, and getString would then answer its default.
        prefs.setString("firstSaveDate", "-8584975396854775808");
        ASSERT_TRUE(prefs.save());
        EXPECT_EQ(prefs.pendingCount(), 0u);
        prefs.setInt("poolLv", 3);
        prefs.setInt("playerName", 7);  // now an integer
        ASSERT_TRUE(prefs.save());
    }
    SqlitePrefs reopened(file());
    EXPECT_EQ(reopened.getInt("poolLv"), 3);
    EXPECT_EQ(reopened.getInt("playerName"), 7);
    EXPECT_EQ(reopened.getString("playerName", "gone"), "gone");
    EXPECT_EQ(reopened.getString("firstSaveDate"), "-8584975396854775808");
    // Three keys were used; the two later writes changed existing entries and added none.
    EXPECT_EQ(reopened.entries().size(), 3u);
    EXPECT_FALSE(anyError());
}

TEST_F(SqlitePrefsTest, GarbageFileIsMovedAsideAndTheStoreStartsEmpty) {
    fs::create_directories(file().parent_path());
    std::string garbage;
    // A repeatable pattern of bytes from 0 to 250, starting 0, 138, 25. It does not begin with the
    // text that opens an SQLite file, so it cannot pass for a database.
    for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919) % 251);
    writeBytes(file(), garbage);

    {
        SqlitePrefs prefs(file());
        EXPECT_TRUE(prefs.entries().empty());
        EXPECT_TRUE(errorLogged("prefs.db.damaged-1"));
        EXPECT_EQ(readBytes(file().string() + ".damaged-1"), garbage);  // kept for whoever looks into it
        prefs.setInt("poolLv", 1);
        EXPECT_TRUE(prefs.save());
    }
    // The first opening logged an error on purpose. Without this, anyError below would find that
    // one instead of judging the reopened store.
    engine::Log::clear();
    SqlitePrefs reopened(file());
    EXPECT_EQ(reopened.getInt("poolLv"), 1);
    EXPECT_FALSE(anyError());

    // A second damage does not overwrite the first one's copy.
    writeBytes(file(), "not a database at all");
    SqlitePrefs third(file());
    EXPECT_TRUE(errorLogged("prefs.db.damaged-2"));
    // The number goes up when a name is taken, so the evidence of the first damage is still byte
    // for byte the same.
    EXPECT_EQ(readBytes(file().string() + ".damaged-1"), garbage);
}

TEST_F(SqlitePrefsTest, TruncatedFileKeepsOnlyIntactEntries) {
    // Each text is over 200 bytes, so 400 of them spread over many database pages and a cut in the
    // middle leaves some whole. The number inside lets a rescued value be checked against its key.
    const auto textFor = [](int i) { return "name-" + std::to_string(i) + std::string(200, 'x'); };
    {
        SqlitePrefs prefs(file());
        for (int i = 0; i < 400; ++i) {
            prefs.setInt("int" + std::to_string(i), i);
            prefs.setString("text" + std::to_string(i), textFor(i));
        }
        ASSERT_TRUE(prefs.save());
    }
    // Each cut loses data at a different place: inside the pages, inside the header, everything.
    for (const size_t keep : {size_t{0}, size_t{60}, fs::file_size(file()) / 2}) {
        SCOPED_TRACE(keep);
        TempDir cutDir("prefs-cut");
        const fs::path cut = cutDir.dir() / "prefs.db";
        // Each cut gets a copy in a folder of its own. The original stays whole for the next
        // round, and the damaged copies start again at number 1.
        fs::copy_file(file(), cut);
        fs::resize_file(cut, keep);
        engine::Log::clear();

        SqlitePrefs prefs(cut);
        EXPECT_TRUE(errorLogged("prefs.db.damaged-1"));
        for (const auto& [key, value] : prefs.entries()) {
            // The number follows "int" (3 letters) or "text" (4), so "int17" and "text17" both
            // give 17. A rescued row must hold exactly what was saved under its key; a missing row
            // is allowed, a wrong one is not.
            const int i = std::stoi(key.substr(key[0] == 'i' ? 3 : 4));
            if (key[0] == 'i')
                EXPECT_EQ(value, PrefValue(i)) << key;
            else
                EXPECT_EQ(value, PrefValue(textFor(i))) << key;
        }
        EXPECT_LT(prefs.entries().size(), 800u);
        // Cut inside the header nothing is left; cut in the middle, the rows on the surviving pages are.
        if (keep < 100)
            EXPECT_TRUE(prefs.entries().empty());
        else
            EXPECT_GT(prefs.entries().size(), 200u);
        // What could be read is written to the new file right away.
        const auto rescued = prefs.entries();
        EXPECT_EQ(prefs.pendingCount(), 0u);
        prefs.setInt("after", 1);
        ASSERT_TRUE(prefs.save());
        SqlitePrefs reopened(cut);
        // The extra entry is "after". The rest must equal what was rescued, which shows that the
        // rescued rows are in the file and not just in memory.
        EXPECT_EQ(reopened.entries().size(), rescued.size() + 1);
    }
}

TEST_F(SqlitePrefsTest, SoundDatabaseWithoutTheTableCountsAsDamaged) {
    // Some other program's database where the store's file should be.
    fs::create_directories(file().parent_path());
    // Made with plain SQLite calls so that the file is valid as a database and lacks only the
    // store's table. An integrity check alone would accept it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE scores (v INTEGER); INSERT INTO scores VALUES (1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    SqlitePrefs prefs(file());
    EXPECT_TRUE(errorLogged("prefs.db.damaged-1"));
    EXPECT_TRUE(prefs.entries().empty());
    EXPECT_TRUE(fs::exists(file().string() + ".damaged-1"));
    prefs.setInt("poolLv", 1);
    EXPECT_TRUE(prefs.save());
}

TEST_F(SqlitePrefsTest, UnwritableFolderMakesSaveFailAndKeepsTheValues) {
    // /proc/self takes no new files, not even from root.
    SqlitePrefs prefs("/proc/self/hoglet-prefs.db");
    EXPECT_TRUE(errorLogged("hoglet-prefs.db"));
    EXPECT_FALSE(prefs.isOpen());
    prefs.setInt("poolLv", 5);
    prefs.setString("playerName", "Hogs");
    // Opening has already logged an error, so the log is emptied to make sure that "save failed"
    // comes from save itself.
    engine::Log::clear();
    EXPECT_FALSE(prefs.save());
    EXPECT_TRUE(errorLogged("save failed"));
    EXPECT_EQ(prefs.getInt("poolLv"), 5);
    EXPECT_EQ(prefs.getString("playerName"), "Hogs");
    // Both keys still count as unsaved after the failure, so a later save would know what to
    // write.
    EXPECT_EQ(prefs.pendingCount(), 2u);
}

TEST_F(SqlitePrefsTest, FailedWriteReturnsFalseAndALaterSaveWritesEverything) {
    SqlitePrefs prefs(file());
    prefs.setInt("poolLv", 1);
    ASSERT_TRUE(prefs.save());

    // A full disk, made real: the process may not grow any file past its current size.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit tight = previous;
    tight.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    prefs.setInt("poolLv", 2);
    prefs.setString("playerName", std::string(256 * 1024, 'h'));
    const bool saved = prefs.save();
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(errorLogged("failed"));
    EXPECT_EQ(prefs.getInt("poolLv"), 2);
    EXPECT_EQ(prefs.pendingCount(), 2u);
    // The player is told once for the whole stretch of failures, however many saves fail in it.
    auto notices = prefs.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, engine::PrefsNotice::Kind::SaveFailed);
    {
        // Nothing of the failed flush reached the file.
        SqlitePrefs other(file());
        EXPECT_EQ(other.getInt("poolLv"), 1);
        EXPECT_FALSE(other.hasKey("playerName"));
    }
    // A retry writes what the failed save left, with no save of the caller's, and says so once.
    ASSERT_TRUE(prefs.retry());
    EXPECT_EQ(prefs.pendingCount(), 0u);
    notices = prefs.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, engine::PrefsNotice::Kind::SavedAgain);
    ASSERT_TRUE(prefs.save());
    EXPECT_TRUE(prefs.takeNotices().empty());
    SqlitePrefs reopened(file());
    EXPECT_EQ(reopened.getInt("poolLv"), 2);
    EXPECT_EQ(reopened.getString("playerName").size(), 256u * 1024u);
}

TEST_F(SqlitePrefsTest, AFileInAReadOnlyFolderIsReadAsItStandsUnlessItsJournalHoldsMore) {
    // No journal index can be made beside the file: the file alone is read, unless a journal beside
    // it holds changes the file lacks.
    struct Case {
        const char* what;
        bool journalWithChanges;
    };
    for (const Case c : {Case{"no journal", false}, Case{"a journal with changes", true}}) {
        SCOPED_TRACE(c.what);
        TempDir scratch("prefs-ro");
        const fs::path folder = scratch.dir() / "data";
        const fs::path src = folder / "prefs.db";
        {
            SqlitePrefs prefs(src);
            prefs.setString("playerName", "Kept");
            ASSERT_TRUE(prefs.save());
        }
        sqlite3* writer = nullptr;
        if (c.journalWithChanges) {
            // A later change still only in the journal, as a crash leaves it.
            ASSERT_EQ(sqlite3_open(src.c_str(), &writer), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(writer,
                                   "PRAGMA wal_autocheckpoint=0; UPDATE prefs SET text_value='Newer' WHERE "
                                   "key='playerName'",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            ASSERT_GT(fs::file_size(src.string() + "-wal"), 0u);
            fs::copy_file(src, scratch.dir() / "crashed.db");
            fs::copy_file(src.string() + "-wal", scratch.dir() / "crashed.db-wal");
            sqlite3_close(writer);  // the last connection folds the journal in; the copies are kept
            fs::remove(src);
            fs::rename(scratch.dir() / "crashed.db", src);
            fs::rename(scratch.dir() / "crashed.db-wal", src.string() + "-wal");
        }
        ASSERT_FALSE(fs::exists(src.string() + "-shm"));
        const std::string before = readBytes(src);
        // Root writes through permission bits, so for root the folder is seen through a read-only mount.
        std::unique_ptr<testmount::Mount> view;
        fs::path file = src;
        if (geteuid() == 0) {
            std::string why;
            view = testmount::Mount::readOnlyView(folder, scratch.dir() / "view", why);
            if (!view) GTEST_SKIP() << why;
            file = view->target() / "prefs.db";
        } else {
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        }

        {
            SqlitePrefs prefs(file);
            EXPECT_FALSE(prefs.isOpen());
            auto notices = prefs.takeNotices();
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].cause, engine::PrefsNotice::Cause::NoPermission);
            if (c.journalWithChanges) {
                // Reading the file alone would bring back an older pet: nothing is read.
                EXPECT_EQ(notices[0].kind, engine::PrefsNotice::Kind::Unavailable);
                EXPECT_TRUE(prefs.savedStateUnread());
                EXPECT_TRUE(prefs.entries().empty());
            } else {
                EXPECT_EQ(notices[0].kind, engine::PrefsNotice::Kind::CannotSave);
                EXPECT_FALSE(prefs.savedStateUnread());
                EXPECT_EQ(prefs.getString("playerName"), "Kept");
            }
            prefs.setString("playerName", "Meanwhile");
            EXPECT_FALSE(prefs.save());
            EXPECT_FALSE(prefs.retry());
            EXPECT_TRUE(prefs.takeNotices().empty());
        }
        view.reset();
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(readBytes(src), before);
    }
}

TEST_F(SqlitePrefsTest, AStoreThatCouldNotBeReadIsNeverWrittenOverAndWinsWhenItOpensLate) {
    {
        SqlitePrefs prefs(file());
        prefs.setInt("poolLv", 3);
        prefs.setString("playerName", "Kept");
        ASSERT_TRUE(prefs.save());
    }
    // Another program holds the file for itself: it cannot even be read.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);

    SqlitePrefs prefs(file());
    EXPECT_FALSE(prefs.isOpen());
    EXPECT_TRUE(prefs.entries().empty());
    EXPECT_TRUE(prefs.savedStateUnread());
    auto notices = prefs.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, engine::PrefsNotice::Kind::Unavailable);
    EXPECT_EQ(notices[0].cause, engine::PrefsNotice::Cause::InUse);
    // The game meanwhile makes up a new pet; it goes nowhere, and the player is told once.
    prefs.setInt("poolLv", 1);
    prefs.setString("playerName", "Stand-in");
    EXPECT_FALSE(prefs.save());
    EXPECT_FALSE(prefs.retry());
    EXPECT_TRUE(prefs.takeNotices().empty());
    EXPECT_EQ(prefs.reloadCount(), 0u);

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(prefs.retry());
    EXPECT_EQ(prefs.reloadCount(), 1u);
    EXPECT_FALSE(prefs.savedStateUnread());
    EXPECT_EQ(prefs.getInt("poolLv"), 3);
    EXPECT_EQ(prefs.getString("playerName"), "Kept");
    EXPECT_EQ(prefs.pendingCount(), 0u);
    // From here on it is an ordinary store: memory's changes are newer and are written.
    prefs.setInt("poolLv", 4);
    ASSERT_TRUE(prefs.save());
    SqlitePrefs reopened(file());
    EXPECT_EQ(reopened.getInt("poolLv"), 4);
    EXPECT_EQ(reopened.getString("playerName"), "Kept");
}

TEST_F(SqlitePrefsTest, ADamagedFileRaisesANoticeWithWhereItWasKept) {
    fs::create_directories(file().parent_path());
    writeBytes(file(), std::string(3000, 'z'));
    SqlitePrefs prefs(file());
    auto notices = prefs.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, engine::PrefsNotice::Kind::Damaged);
    EXPECT_EQ(notices[0].movedTo, fs::absolute(file().string() + ".damaged-1"));
    // Unlike a locked file, a damaged one does not keep the store closed: it has been moved away
    // and a new one is in use.
    EXPECT_TRUE(prefs.isOpen());
    EXPECT_TRUE(prefs.takeNotices().empty());
}
