// The layer that gathers a transaction's log writes: whatever a commit that returned wrote must already
// be in the files, as a crash at that moment would leave them (the upload store syncs the log file
// afterwards and answers then).
#include <gtest/gtest.h>

#include <filesystem>

#include "ServerTestSupport.h"
#include "server/SqliteDatabase.h"

namespace {

int64_t rowsInCopy(const std::string& path, const std::string& copyDir) {
    // The database and its log copied byte for byte, without the shared index: opening the copy
    // recovers from the log exactly the transactions whose every frame reached the file.
    std::filesystem::create_directories(copyDir);
    const std::string copy = copyDir + "/copy.db";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(path + "-wal", copy + "-wal",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(copy + "-shm");
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    int64_t rows = -1;
    {
        base::SqliteStatement count(db, "SELECT COUNT(*) FROM t");
        if (count.step()) rows = count.integer(0);
    }
    sqlite3_close(db);
    return rows;
}

TEST(SqliteWalBufferTest, EveryCommitThatReturnedIsWholeInTheFiles) {
    servertest::TempDir dir;
    const std::string path = dir.file("server.db");
    server::SqliteDatabase database(path);
    database.withWriter([](sqlite3* db) { server::SqliteDatabase::exec(db, "CREATE TABLE t (text TEXT)"); });
    // Transactions of one row, of a few, and one of over a megabyte of log (gathered and written in
    // pieces), each committed without a sync of its own, as uploads are.
    int64_t expected = 0;
    int round = 0;
    for (int rows : {1, 7, 1, 15000, 3}) {
        database.withWriterSyncedLater([&](sqlite3* db) {
            server::SqliteTransaction transaction(db);
            base::SqliteStatement insert(db, "INSERT INTO t (text) VALUES (?)");
            for (int i = 0; i < rows; ++i) {
                insert.bind(1, std::string(60 + i % 40, static_cast<char>('a' + i % 26)));
                insert.step();
                insert.reset();
            }
            transaction.commit();
        });
        expected += rows;
        EXPECT_EQ(rowsInCopy(path, dir.file("copy" + std::to_string(round++))), expected)
            << "after the transaction of " << rows;
    }
    // A transaction that has not committed leaves nothing behind, whatever it had gathered.
    try {
        database.withWriterSyncedLater([&](sqlite3* db) {
            server::SqliteTransaction transaction(db);
            server::SqliteDatabase::exec(db, "INSERT INTO t (text) VALUES ('lost')");
            throw std::runtime_error("given up");
        });
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(rowsInCopy(path, dir.file("copy-last")), expected);
    database.withReader([&](sqlite3* db) {
        base::SqliteStatement count(db, "SELECT COUNT(*) FROM t");
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.integer(0), expected);
    });
}

}  // namespace
