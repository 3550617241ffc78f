// The stores behind the server, against both databases from one table of cases: an SQLite file and a
// PostgreSQL database (the tests' own server). Where a case says "two instances", it opens the
// database twice, as two server processes would.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "ServerTestSupport.h"
#include "server/Schema.h"
#include "server/ServerStores.h"
#include "server/SqliteTransferStore.h"
#include "server/StoreError.h"

namespace {

using server::TransferRestore;
using Status = server::TransferRestore::Status;
using Insert = server::TransferStore::Insert;

constexpr int64_t kNoCap = std::numeric_limits<int64_t>::max();

bool put(server::TransferStore& store, const server::TransferUpload& upload) {
    return store.insert(upload, kNoCap) == Insert::Stored;
}

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgres") {
            REQUIRE_POSTGRES();
            pg_ = std::make_unique<servertest::PgTestDatabase>();
            db_ = pg_->url();
        } else {
            db_ = dir_.file("server.db");
        }
    }

    std::unique_ptr<server::ServerStores> open() {
        return server::ServerStores::open(db_, {.connections = 8});
    }

    static server::TransferUpload upload(const std::string& hash, int64_t now, int64_t lifetime = 100) {
        return {hash, "hoglet", "0a1b2", "Pet " + hash, std::to_string(now * 7), now, now + lifetime};
    }

    // Runs SQL on the database directly, as an operator (or an older or newer build) would.
    void runSql(const std::string& sql) {
        if (GetParam() == "postgres") {
            server::PgConnection(db_).run(sql);
        } else {
            server::SqliteDatabase database(db_);
            database.withWriter([&](sqlite3* db) { server::SqliteDatabase::exec(db, sql.c_str()); });
        }
    }

    // The number a counting query answers, read directly.
    int64_t countRows(const std::string& sql) {
        if (GetParam() == "postgres") return server::PgConnection(db_).exec(sql).integer(0, 0);
        server::SqliteDatabase database(db_);
        return database.withReader([&](sqlite3* db) {
            base::SqliteStatement count(db, sql);
            count.step();
            return count.integer(0);
        });
    }

    servertest::TempDir dir_;
    std::unique_ptr<servertest::PgTestDatabase> pg_;
    std::string db_;
};

TEST_P(StoreTest, ASaveIsHandedOutOnceThenTheCodeAnswersUsedOrExpired) {
    auto stores = open();
    server::TransferStore& transfers = stores->transfers();
    const int64_t now = 1000;
    EXPECT_TRUE(put(transfers, upload("a", now)));
    EXPECT_FALSE(put(transfers, {"a", "hoglet", "0a1b2", "Another", "1", now, now + 100}))
        << "a taken hash stores nothing";
    EXPECT_TRUE(put(transfers, upload("b", now, 10)));
    EXPECT_TRUE(put(transfers, upload("c", now, 300)));
    EXPECT_EQ(transfers.countSaves(), 3);

    EXPECT_EQ(transfers.consume("other", "a", "", now + 1).status, Status::Unknown);
    EXPECT_EQ(transfers.consume("hoglet", "zzz", "", now + 1).status, Status::Unknown);
    TransferRestore first = transfers.consume("hoglet", "a", "", now + 1);
    EXPECT_EQ(first.status, Status::Restored);
    EXPECT_EQ(first.name, "Pet a");
    EXPECT_EQ(first.dateText, "7000");
    EXPECT_EQ(transfers.consume("hoglet", "a", "", now + 2).status, Status::AlreadyUsed);
    EXPECT_EQ(transfers.consume("hoglet", "b", "", now + 10).status, Status::Expired);
    EXPECT_EQ(transfers.countSaves(), 2) << "b is expired but not yet purged";

    // Purging clears expired saves at once and forgets ended codes after their grace period.
    transfers.purge(now + 10, now);
    EXPECT_EQ(transfers.countSaves(), 1);
    EXPECT_EQ(transfers.consume("hoglet", "b", "", now + 11).status, Status::Expired);
    transfers.purge(now + 200, now + 50);
    EXPECT_EQ(transfers.consume("hoglet", "b", "", now + 201).status, Status::Unknown) << "ended before 1050";
    EXPECT_EQ(transfers.consume("hoglet", "a", "", now + 201).status, Status::AlreadyUsed) << "ended at 1100";
    EXPECT_EQ(transfers.countSaves(), 1);
    EXPECT_EQ(transfers.consume("hoglet", "c", "", now + 201).status, Status::Restored);
    EXPECT_EQ(transfers.countSaves(), 0);
}

TEST_P(StoreTest, ConcurrentRestoresThroughTwoInstancesGetEachSaveOnce) {
    auto one = open();
    auto two = open();
    constexpr int kCodes = 300;
    for (int i = 0; i < kCodes; ++i) ASSERT_TRUE(put(one->transfers(), upload(std::to_string(i), 1000)));

    std::vector<std::atomic<int>> restored(kCodes);
    std::atomic<int> used{0}, other{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        server::TransferStore& store = (t % 2 ? one : two)->transfers();
        threads.emplace_back([&, t] {
            // Each pair of threads walks the codes in the same order, one through each instance.
            for (int i = (t / 2) % 4; i < kCodes; i += 4) {
                TransferRestore r = store.consume("hoglet", std::to_string(i), "", 1001);
                if (r.status == Status::Restored && r.name == "Pet " + std::to_string(i)) {
                    ++restored[static_cast<size_t>(i)];
                } else if (r.status == Status::AlreadyUsed) {
                    ++used;
                } else {
                    ++other;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kCodes; ++i) EXPECT_EQ(restored[static_cast<size_t>(i)].load(), 1) << "code " << i;
    EXPECT_EQ(used.load(), kCodes);
    EXPECT_EQ(other.load(), 0);
}

TEST_P(StoreTest, OnePurgeTurnGoesToOneInstance) {
    auto one = open();
    auto two = open();
    EXPECT_TRUE(one->transfers().claimPurge(5000, 8600));
    EXPECT_FALSE(two->transfers().claimPurge(5000, 8600));
    EXPECT_FALSE(one->transfers().claimPurge(8599, 12200));
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] { winners += (t % 2 ? one : two)->transfers().claimPurge(8600, 12200); });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(winners.load(), 1);
}

TEST_P(StoreTest, ThrottleCountsAreSharedByInstancesAndSlideWithTheWindow) {
    auto one = open();
    auto two = open();
    server::ThrottleStore& a = one->throttle();
    server::ThrottleStore& b = two->throttle();
    constexpr int kLimit = 4;
    constexpr int64_t kWindow = 60;
    // Spread over both instances, the failures add up: the fifth is turned away on either.
    EXPECT_EQ(a.admit("restore", "10.0.0.1", 100, kLimit, kWindow), 0);
    EXPECT_EQ(b.admit("restore", "10.0.0.1", 100, kLimit, kWindow), 0);
    EXPECT_EQ(a.admit("restore", "10.0.0.1", 110, kLimit, kWindow), 0);
    EXPECT_EQ(b.admit("restore", "10.0.0.1", 120, kLimit, kWindow), 0);
    EXPECT_EQ(a.admit("restore", "10.0.0.1", 130, kLimit, kWindow), 30) << "until the two at 100 leave";
    EXPECT_EQ(b.admit("restore", "10.0.0.1", 130, kLimit, kWindow), 30);
    EXPECT_EQ(b.admit("restore", "10.0.0.2", 130, kLimit, kWindow), 0) << "another client";
    EXPECT_EQ(b.admit("upload", "10.0.0.1", 130, kLimit, kWindow), 0) << "another kind";
    // A success is taken back on any instance.
    b.forgive("restore", "10.0.0.1", 110);
    EXPECT_EQ(a.admit("restore", "10.0.0.1", 131, kLimit, kWindow), 0);
    EXPECT_EQ(a.admit("restore", "10.0.0.1", 132, kLimit, kWindow), 28);
    EXPECT_EQ(a.admit("restore", "10.0.0.1", 160, kLimit, kWindow), 0) << "the two at 100 have left";
    a.sweep(200);
    EXPECT_EQ(b.admit("restore", "10.0.0.1", 201, kLimit, 1000), 0) << "swept events count no more";

    // Many attempts at once through both instances: exactly the limit get in.
    std::atomic<int> admitted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 12; ++t) {
        server::ThrottleStore& store = t % 2 ? a : b;
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i) admitted += store.admit("restore", "10.9.9.9", 500, 10, 60) == 0;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(admitted.load(), 10);
}

TEST_P(StoreTest, NoticesAddedThroughOneInstanceShowOnAnother) {
    auto one = open();
    auto two = open();
    server::Notice first{"hoglet", "en", "n1", "First", "https://example.org/1", ""};
    server::Notice second{"hoglet", "en", "n2", "Second", "", "https://example.org/2.png"};
    server::Notice japanese{"hoglet", "ja", "n1", "最初", "", ""};
    EXPECT_TRUE(one->notices().add(first));
    EXPECT_TRUE(two->notices().add(second));
    EXPECT_FALSE(two->notices().add(first)) << "app, language and id are taken";
    // One taken id in an import adds nothing of it.
    EXPECT_EQ(one->notices().addAll({japanese, second}).value().id, "n2");
    EXPECT_TRUE(two->notices().list("hoglet", "ja").empty());
    EXPECT_FALSE(one->notices().addAll({japanese}));

    auto english = two->notices().list("hoglet", "en");
    ASSERT_EQ(english.size(), 2u);
    EXPECT_EQ(english[0].text, "First");
    EXPECT_EQ(english[0].linkUrl, "https://example.org/1");
    EXPECT_EQ(english[1].imageUrl, "https://example.org/2.png");
    EXPECT_EQ(one->notices().list("hoglet", "ja").at(0).text, "最初");
    EXPECT_EQ(two->notices().listAll(std::nullopt, std::nullopt).size(), 3u);
    EXPECT_EQ(two->notices().listAll(std::string("hoglet"), std::string("ja")).size(), 1u);
    EXPECT_TRUE(one->notices().remove("hoglet", "en", "n1"));
    EXPECT_FALSE(one->notices().remove("hoglet", "en", "n1"));
    EXPECT_EQ(two->notices().list("hoglet", "en").at(0).id, "n2");
}

TEST_P(StoreTest, TheSchemaIsVersionedAndANewerOneIsRefused) {
    put(open()->transfers(), upload("kept", 1000));
    auto again = open();  // a second open migrates nothing and keeps the data
    EXPECT_EQ(again->transfers().consume("hoglet", "kept", "", 1001).status, Status::Restored);
    again.reset();

    runSql("UPDATE schema_version SET version = " + std::to_string(server::Schema::VERSION + 1));
    try {
        open();
        ADD_FAILURE() << "a newer schema was accepted";
    } catch (const server::SchemaError& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this hoglet-server knows"), std::string::npos)
            << e.what();
    }
}

TEST_P(StoreTest, TheRestoringDeviceMayAskAgainForAWhileAndNobodyElseEver) {
    auto one = open();
    auto two = open();  // the repeat may reach another instance
    const int64_t now = 5000;
    const std::string device = "d0d0d";
    for (const char* hash : {"a", "b", "c"}) ASSERT_TRUE(put(one->transfers(), upload(hash, now, 100000)));

    TransferRestore first = one->transfers().consume("hoglet", "a", device, now);
    ASSERT_EQ(first.status, Status::Restored);
    EXPECT_EQ(one->transfers().countSaves(), 2) << "a restored save no longer counts";
    struct Case {
        const char* what;
        std::string userId;
        int64_t after;
        Status status;
    };
    const Case cases[] = {
        {"the same device at once", device, 1, Status::Repeated},
        {"another device", "e1e1e", 2, Status::AlreadyUsed},
        {"no user id", "", 3, Status::AlreadyUsed},
        {"the same device, last second", device, server::TransferStore::REPEAT_SECONDS - 1, Status::Repeated},
        {"the same device, too late", device, server::TransferStore::REPEAT_SECONDS, Status::AlreadyUsed},
    };
    for (const Case& c : cases) {
        TransferRestore again = two->transfers().consume("hoglet", "a", c.userId, now + c.after);
        EXPECT_EQ(again.status, c.status) << c.what;
        if (c.status == Status::Repeated) {
            EXPECT_EQ(again.name, first.name) << c.what;
            EXPECT_EQ(again.dateText, first.dateText) << c.what;
        } else {
            EXPECT_TRUE(again.name.empty() && again.dateText.empty()) << c.what;
        }
    }
    EXPECT_EQ(two->transfers().countSaves(), 2) << "repeats count nothing back";

    // A device that gave no id cannot repeat: its save leaves with the restore.
    EXPECT_EQ(one->transfers().consume("hoglet", "b", "", now).status, Status::Restored);
    EXPECT_EQ(one->transfers().consume("hoglet", "b", "", now + 1).status, Status::AlreadyUsed);

    // The purge clears what the window kept, after the window only.
    EXPECT_EQ(one->transfers().consume("hoglet", "c", device, now).status, Status::Restored);
    one->transfers().purge(now + server::TransferStore::REPEAT_SECONDS - 1, 0);
    EXPECT_EQ(one->transfers().consume("hoglet", "c", device, now + 10).status, Status::Repeated);
    one->transfers().purge(now + server::TransferStore::REPEAT_SECONDS, 0);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM transfers WHERE name IS NOT NULL OR date_text IS NOT NULL"), 0)
        << "no pet's data is left";
    EXPECT_EQ(one->transfers().consume("hoglet", "c", device, now + 11).status, Status::AlreadyUsed);
}

TEST_P(StoreTest, TheCapOnStoredSavesIsExactOverInstancesUploadingAtOnce) {
    auto one = open();
    auto two = open();
    constexpr int64_t kCap = 50;
    std::atomic<int> stored{0}, full{0}, other{0};
    std::mutex storedMutex;
    std::vector<std::string> storedHashes;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        server::TransferStore& store = (t % 2 ? one : two)->transfers();
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const std::string hash = std::to_string(t) + "-" + std::to_string(i);
                switch (store.insert(upload(hash, 1000), kCap)) {
                    case Insert::Stored: {
                        ++stored;
                        std::lock_guard lock(storedMutex);
                        storedHashes.push_back(hash);
                        break;
                    }
                    case Insert::Full:
                        ++full;
                        break;
                    case Insert::Taken:
                        ++other;
                        break;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(stored.load(), kCap);
    EXPECT_EQ(full.load(), 160 - kCap);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(one->transfers().countSaves(), kCap);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM transfers"), kCap);
    EXPECT_EQ(two->transfers().insert(upload("late", 1000), kCap), Insert::Full);

    // A restore on one instance frees a place on the other; so does an expiry once purged; a higher
    // cap takes more, a lower one none until the store is below it.
    ASSERT_EQ(one->transfers().consume("hoglet", storedHashes.at(0), "0a1b2", 1001).status, Status::Restored);
    EXPECT_EQ(two->transfers().insert(upload("freed", 1000), kCap), Insert::Stored);
    EXPECT_EQ(two->transfers().insert(upload("full again", 1000), kCap), Insert::Full);
    EXPECT_EQ(one->transfers().insert(upload("short", 1000, 5), kCap + 1), Insert::Stored);
    EXPECT_EQ(one->transfers().insert(upload("lower", 1000), kCap - 10), Insert::Full);
    one->transfers().purge(1005, 0);
    EXPECT_EQ(two->transfers().countSaves(), kCap);
    EXPECT_EQ(two->transfers().insert(upload("after purge", 1000), kCap + 1), Insert::Stored);
    EXPECT_EQ(one->transfers().insert(upload("over", 1000), kCap + 1), Insert::Full);
    EXPECT_EQ(one->transfers().countSaves(), kCap + 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& param) { return param.param; });

TEST(SqliteStoreTest, AFileFromBeforeTheVersionTableIsMigratedWithItsSaves) {
    servertest::TempDir dir;
    const std::string path = dir.file("old.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The first release's tables, marked the way it marked them.
        server::SqliteDatabase::exec(db, server::Schema::steps(server::Schema::Dialect::Sqlite)[0].c_str());
        server::SqliteDatabase::exec(
            db,
            "INSERT INTO transfers VALUES ('h', 'hoglet', '0a1b2', 'Old', '5', 1, 9999, "
            "NULL); PRAGMA user_version = 1;");
        sqlite3_close(db);
    }
    auto stores = server::ServerStores::open(path);
    EXPECT_EQ(stores->throttle().admit("restore", "x", 10, 1, 60), 0) << "version 2's table exists";
    TransferRestore old = stores->transfers().consume("hoglet", "h", "", 10);
    EXPECT_EQ(old.status, Status::Restored);
    EXPECT_EQ(old.name, "Old");
}

TEST(SqliteStoreTest, AVersionTwoFileKeepsEverySaveAndSpentCodeThroughTheMigration) {
    servertest::TempDir dir;
    const std::string path = dir.file("v2.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The tables as version 2 left them (the hash as the key), with a waiting save, a spent code
        // and an expired save.
        const auto& steps = server::Schema::steps(server::Schema::Dialect::Sqlite);
        server::SqliteDatabase::exec(db, steps[0].c_str());
        server::SqliteDatabase::exec(db, steps[1].c_str());
        server::SqliteDatabase::exec(
            db,
            "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (2);"
            "INSERT INTO transfers VALUES ('live', 'hoglet', '0a1b2', 'Kept', '-42', 5, 9999, NULL);"
            "INSERT INTO transfers VALUES ('spent', 'hoglet', '0a1b2', NULL, NULL, 3, 9999, 7);"
            "INSERT INTO transfers VALUES ('old', 'hoglet', '0a1b2', 'Gone', '1', 1, 8, NULL);");
        sqlite3_close(db);
    }
    auto stores = server::ServerStores::open(path);
    server::TransferStore& transfers = stores->transfers();
    EXPECT_EQ(transfers.countSaves(), 2);
    EXPECT_FALSE(put(transfers, {"spent", "hoglet", "0a1b2", "x", "1", 10, 9999})) << "hashes stay unique";
    EXPECT_TRUE(put(transfers, {"new", "hoglet", "0a1b2", "New", "2", 10, 9999}));
    TransferRestore live = transfers.consume("hoglet", "live", "", 10);
    EXPECT_EQ(live.status, Status::Restored);
    EXPECT_EQ(live.name, "Kept");
    EXPECT_EQ(live.dateText, "-42");
    EXPECT_EQ(transfers.consume("hoglet", "spent", "", 10).status, Status::AlreadyUsed);
    EXPECT_EQ(transfers.consume("hoglet", "old", "", 10).status, Status::Expired);
    EXPECT_EQ(transfers.insert({"full", "hoglet", "0a1b2", "x", "1", 10, 9999}, 2), Insert::Full)
        << "the old file's waiting saves are counted";
    EXPECT_EQ(transfers.consume("hoglet", "new", "", 10).name, "New");
    transfers.purge(10, 9);
    EXPECT_EQ(transfers.consume("hoglet", "old", "", 11).status, Status::Unknown) << "the expiry index works";
}

TEST(SqliteStoreTest, ACodeIsFoundThroughItsIndexAndAHashPrefixIsTakenOnce) {
    servertest::TempDir dir;
    server::SqliteDatabase database(dir.file("server.db"));
    server::SqliteTransferStore transfers(database);
    // The index holds the hash's first 16 hex digits: a second hash with the same ones is "taken" (the
    // server then draws another code), one differing in them is not.
    const std::string hash(64, 'a');
    EXPECT_TRUE(put(transfers, {hash, "hoglet", "0a1b2", "First", "1", 1, 1000}));
    EXPECT_FALSE(
        put(transfers, {std::string(16, 'a') + std::string(48, 'b'), "hoglet", "0a1b2", "x", "1", 1, 1000}));
    EXPECT_TRUE(
        put(transfers, {std::string(15, 'a') + std::string(49, 'b'), "hoglet", "0a1b2", "y", "1", 1, 1000}));
    EXPECT_EQ(transfers.consume("hoglet", std::string(16, 'a') + std::string(48, 'b'), "", 2).status,
              Status::Unknown);
    EXPECT_EQ(transfers.consume("hoglet", hash, "", 2).name, "First");
    // A restore looks its hash up in the index, not by reading the whole table.
    std::string plan = database.withReader([](sqlite3* db) {
        base::SqliteStatement explain(
            db, std::string("EXPLAIN QUERY PLAN ") + server::SqliteTransferStore::kFindSql);
        std::string all;
        while (explain.step()) all += explain.text(3) + "\n";
        return all;
    });
    EXPECT_NE(plan.find("USING INDEX transfers_by_code"), std::string::npos) << plan;
}

TEST(SqliteStoreTest, UploadsWaitingTogetherShareOneCommitAndEachIsStored) {
    servertest::TempDir dir;
    server::SqliteDatabase database(dir.file("server.db"));
    server::SqliteTransferStore transfers(database);
    constexpr int kThreads = 32, kEach = 20;
    std::atomic<int> stored{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string hash = std::to_string(t) + "-" + std::to_string(i);
                stored += put(transfers, {hash, "hoglet", "0a1b2", hash, "1", 1, 1000});
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Two uploads of one hash in one batch: the second hears "taken", as it would alone.
    EXPECT_FALSE(put(transfers, {"0-0", "hoglet", "0a1b2", "dup", "1", 1, 1000}));
    EXPECT_EQ(stored.load(), kThreads * kEach);
    EXPECT_EQ(transfers.countSaves(), kThreads * kEach);
    auto counts = transfers.commitCounts();
    EXPECT_EQ(counts.uploads, kThreads * kEach + 1);
    EXPECT_LT(counts.commits, counts.uploads / 2) << "uploads waiting at one moment share a commit";
}

}  // namespace

namespace {

TEST(PostgresStoreTest, InstancesStartingTogetherCreateOrMigrateTheSchemaOnce) {
    REQUIRE_POSTGRES();
    servertest::PgTestDatabase database;
    {
        // The tables as version 3 left them, with a waiting save, a spent code and an expired save.
        server::PgConnection db(database.url());
        const auto& steps = server::Schema::steps(server::Schema::Dialect::Postgres);
        for (int i = 0; i < 3; ++i) db.run(steps[static_cast<size_t>(i)]);
        db.run(
            "CREATE TABLE schema_version (id INTEGER PRIMARY KEY, version INTEGER NOT NULL);"
            "INSERT INTO schema_version VALUES (1, 3);"
            "INSERT INTO transfers VALUES ('live', 'hoglet', '0a1b2', 'Kept', '-42', 5, 9999, NULL);"
            "INSERT INTO transfers VALUES ('spent', 'hoglet', '0a1b2', NULL, NULL, 3, 9999, 7);"
            "INSERT INTO transfers VALUES ('old', 'hoglet', '0a1b2', 'Gone', '1', 1, 8, NULL);");
    }
    // Eight instances start at once: one migrates, the others wait for it and find the work done.
    std::vector<std::unique_ptr<server::ServerStores>> instances(8);
    std::vector<std::string> errors(instances.size());
    std::vector<std::thread> starting;
    for (size_t i = 0; i < instances.size(); ++i) {
        starting.emplace_back([&, i] {
            try {
                instances[i] = server::ServerStores::open(database.url(), {.connections = 2});
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        });
    }
    for (auto& thread : starting) thread.join();
    for (size_t i = 0; i < instances.size(); ++i) ASSERT_TRUE(instances[i]) << i << ": " << errors[i];
    EXPECT_EQ(server::PgConnection(database.url()).exec("SELECT version FROM schema_version").integer(0, 0),
              server::Schema::VERSION);

    server::TransferStore& transfers = instances[3]->transfers();
    EXPECT_EQ(transfers.countSaves(), 2) << "the waiting and the expired save (not yet purged)";
    EXPECT_EQ(transfers.insert({"full", "hoglet", "0a1b2", "x", "1", 10, 9999}, 2), Insert::Full);
    transfers.purge(10, 0);
    EXPECT_EQ(instances[5]->transfers().insert({"new", "hoglet", "0a1b2", "New", "1", 10, 9999}, 2),
              Insert::Stored);
    TransferRestore live = instances[6]->transfers().consume("hoglet", "live", "0a1b2", 11);
    EXPECT_EQ(live.status, Status::Restored);
    EXPECT_EQ(live.name, "Kept");
    EXPECT_EQ(transfers.consume("hoglet", "spent", "0a1b2", 11).status, Status::AlreadyUsed);
    EXPECT_EQ(transfers.countSaves(), 1);

    // And on an empty database: one creates the tables while the others wait their turn.
    servertest::PgTestDatabase empty;
    std::vector<std::thread> creating;
    for (size_t i = 0; i < instances.size(); ++i) {
        creating.emplace_back([&, i] {
            try {
                instances[i] = server::ServerStores::open(empty.url(), {.connections = 2});
                errors[i].clear();
            } catch (const std::exception& e) {
                instances[i].reset();
                errors[i] = e.what();
            }
        });
    }
    for (auto& thread : creating) thread.join();
    for (size_t i = 0; i < instances.size(); ++i) ASSERT_TRUE(instances[i]) << i << ": " << errors[i];
    EXPECT_EQ(server::PgConnection(empty.url()).exec("SELECT COUNT(*) FROM save_shards").integer(0, 0),
              server::Schema::PG_SAVE_SHARDS);
    EXPECT_EQ(instances[7]->transfers().insert({"first", "hoglet", "0a1b2", "x", "1", 10, 9999}, 1),
              Insert::Stored);
    EXPECT_EQ(instances[0]->transfers().insert({"second", "hoglet", "0a1b2", "y", "1", 10, 9999}, 1),
              Insert::Full);
}

// The backends serving a test database, other than the asking connection's own.
std::vector<pid_t> backendsOf(const std::string& url, const char* state = nullptr) {
    server::PgConnection admin(url);
    server::PgResult rows = admin.exec(
        "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
        "AND ($1::text IS NULL OR state = $1)",
        {state ? server::PgParam(state) : server::PgParam()});
    std::vector<pid_t> pids;
    for (int i = 0; i < rows.rows(); ++i) pids.push_back(static_cast<pid_t>(rows.integer(i, 0)));
    return pids;
}

template <class F>
double secondsOf(F&& fn) {
    auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(PostgresStoreTest, AReadOnlyDatabaseIsUnavailableForWritingOnly) {
    REQUIRE_POSTGRES();
    servertest::PgTestDatabase database;
    ASSERT_NO_THROW(server::ServerStores::open(database.url())->transfers().checkWritable());
    // As a standby during a failover, or a database an operator made read-only.
    server::PgConnection(database.url())
        .run(
            "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET default_transaction_read_only = on', "
            "current_database()); END $$");
    auto stores = server::ServerStores::open(database.url());
    EXPECT_EQ(stores->transfers().countSaves(), 0);
    EXPECT_THROW(stores->transfers().checkWritable(), server::StoreUnavailable);
    EXPECT_THROW(put(stores->transfers(), {"h", "hoglet", "0a1b2", "Pip", "1", 10, 9999}),
                 server::StoreUnavailable);
}

TEST(PostgresStoreTest, AnUploadStoredBeforeItsConnectionBrokeIsRecognisedWhenSentAgain) {
    REQUIRE_POSTGRES();
    servertest::PgTestDatabase database;
    auto stores = server::ServerStores::open(database.url(), {.connections = 4});
    server::TransferStore& transfers = stores->transfers();
    const server::TransferUpload mine{"h", "hoglet", "0a1b2", "Pip \"the\" {great}, \\ 1", "-5", 10, 9999};
    ASSERT_EQ(transfers.insert(mine, 100), Insert::Stored);
    // The same upload again, as the retry on a fresh connection sends it: its own row, stored once.
    EXPECT_EQ(transfers.insert(mine, 100), Insert::Stored);
    server::TransferUpload other = mine;
    other.name = "Someone else";
    EXPECT_EQ(transfers.insert(other, 100), Insert::Taken) << "the same hash with other contents";
    EXPECT_EQ(transfers.countSaves(), 1);
    TransferRestore back = transfers.consume("hoglet", "h", "", 11);
    EXPECT_EQ(back.name, mine.name) << "quotes, braces, commas and backslashes go through the batch intact";
    // Many at once (one statement each batch), some of them taken: each hears its own fate.
    std::atomic<int> stored{0}, taken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const std::string hash =
                    i % 5 == 0 ? "shared" + std::to_string(i) : std::to_string(t) + "-" + std::to_string(i);
                auto result =
                    transfers.insert({hash, "hoglet", "0a1b2", "n" + std::to_string(t), "1", 10, 9999}, 1000);
                (result == Insert::Stored ? stored : taken)++;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(stored.load(), 16 * 16 + 4) << "every distinct one, and each shared hash once";
    EXPECT_EQ(taken.load(), 15 * 4);
    EXPECT_EQ(transfers.countSaves(), 16 * 16 + 4);
}

TEST(PostgresStoreTest, ConnectionsTheDatabaseDroppedAreReplacedWithoutAnError) {
    REQUIRE_POSTGRES();
    servertest::PgTestDatabase database;
    auto stores = server::ServerStores::open(database.url(), {.connections = 3});
    server::TransferStore& transfers = stores->transfers();
    ASSERT_TRUE(put(transfers, {"before", "hoglet", "0a1b2", "Pip", "1", 10, 9999}));
    // What a database restart does to the pool: every connection in it is ended by the database.
    for (int round = 0; round < 3; ++round) {
        server::PgConnection admin(database.url());
        admin.run(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
            "pid <> pg_backend_pid()");
        const std::string hash = "after" + std::to_string(round);
        EXPECT_NO_THROW(EXPECT_TRUE(put(transfers, {hash, "hoglet", "0a1b2", "Pip", "1", 10, 9999})));
        EXPECT_NO_THROW(EXPECT_EQ(transfers.consume("hoglet", hash, "", 11).status, Status::Restored));
        EXPECT_NO_THROW(stores->notices().list("hoglet", "en"));
    }
    EXPECT_EQ(transfers.countSaves(), 1);
}

TEST(PostgresStoreTest, AFrozenOrLockedDatabaseFailsFastAsUnavailable) {
    REQUIRE_POSTGRES();
    servertest::PgTestDatabase database;
    auto stores = server::ServerStores::open(
        database.url(), {.connections = 2, .connectTimeoutSeconds = 2, .statementTimeoutSeconds = 1});
    server::TransferStore& transfers = stores->transfers();
    ASSERT_TRUE(put(transfers, {"waiting", "hoglet", "0a1b2", "Pip", "1", 10, 9999}));

    // Someone holds a lock on the saves: the statement is cancelled at its time-out.
    {
        server::PgConnection holder(database.url());
        holder.run("BEGIN; LOCK TABLE transfers IN ACCESS EXCLUSIVE MODE");
        EXPECT_LT(secondsOf([&] {
                      EXPECT_THROW(put(transfers, {"locked", "hoglet", "0a1b2", "Pip", "1", 10, 9999}),
                                   server::StoreUnavailable);
                  }),
                  3.0);
        EXPECT_THROW(transfers.consume("hoglet", "waiting", "", 11), server::StoreUnavailable);
        holder.run("ROLLBACK");
    }
    EXPECT_EQ(transfers.consume("hoglet", "waiting", "", 11).status, Status::Restored);

    // The database's processes stop (as if frozen): the pooled connections get no answer at all, and
    // are given up on a moment after the time-out; fresh connections then serve again.
    const std::vector<pid_t> frozen = backendsOf(database.url(), "idle");
    ASSERT_FALSE(frozen.empty());
    struct Thaw {
        const std::vector<pid_t>& pids;
        ~Thaw() {
            for (pid_t pid : pids) ::kill(pid, SIGCONT);
        }
    } thaw{frozen};
    for (pid_t pid : frozen) ASSERT_EQ(::kill(pid, SIGSTOP), 0) << pid;
    for (size_t i = 0; i < frozen.size(); ++i) {
        EXPECT_LT(secondsOf([&] { EXPECT_THROW(transfers.countSaves(), server::StoreUnavailable); }), 4.0);
    }
    EXPECT_EQ(transfers.countSaves(), 0) << "on a fresh connection";

    // A database that takes connections and never answers: connecting gives up at its time-out.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "postgresql://hoglet@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
    EXPECT_LT(secondsOf([&] {
                  try {
                      server::ServerStores::open(url, {.connectTimeoutSeconds = 2});
                      ADD_FAILURE() << "connected to nothing";
                  } catch (const std::exception& e) {
                      EXPECT_NE(std::string(e.what()).find("cannot connect to PostgreSQL"), std::string::npos)
                          << e.what();
                  }
              }),
              5.0);
    ::close(silent);
}

TEST(PostgresSettingsTest, PasswordsStayOutOfTheLogAndInstancesMustShareAKey) {
    struct Case {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://hoglet:s3cret@db.internal:5432/hoglet",
         "postgresql://hoglet:***@db.internal:5432/hoglet"},
        {"postgres://db.internal/hoglet?user=hoglet&password=s3cret&sslmode=require",
         "postgres://db.internal/hoglet?user=hoglet&password=***&sslmode=require"},
        {"postgresql://hoglet@db.internal/hoglet", "postgresql://hoglet@db.internal/hoglet"},
    };
    for (const Case& c : cases) EXPECT_EQ(server::ServerStores::describe(c.url), c.shown);
    EXPECT_EQ(server::ServerStores::describe("/var/lib/hoglet/server.db"), "/var/lib/hoglet/server.db");
    EXPECT_FALSE(server::ServerStores::isPostgres("postgresql.db"));

    // A key file beside a URL means nothing, and instances with keys of their own could not restore each
    // other's codes: the server refuses to start without a configured key.
    auto refused =
        servertest::runBinary({"--listen", "127.0.0.1:0", "--db", "postgresql://nowhere.invalid/x"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("secret_file"), std::string::npos) << refused.err;

    // A database that does not answer is an error at start that names it (without the password).
    servertest::TempDir dir;
    std::ofstream(dir.file("server.json")) << R"({"secret": ")" << std::string(40, 'k') << R"("})";
    auto unreachable = servertest::runBinary({"--listen", "127.0.0.1:0", "--config", dir.file("server.json"),
                                              "--db", "postgresql://hoglet:pw@/x?host=" + dir.path()});
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_NE(unreachable.err.find("cannot connect to PostgreSQL at postgresql://hoglet:***@/x"),
              std::string::npos)
        << unreachable.err;
    EXPECT_EQ(unreachable.err.find(":pw@"), std::string::npos);
}

}  // namespace
