// The stores behind the server, against both databases from one table of cases: an SQLite file and a
// PostgreSQL database (the tests' own server). Where a case says "two instances", it opens the
// database twice, as two server processes would.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "ServerTestSupport.h"
#include "server/Schema.h"
#include "server/ServerStores.h"
#include "server/SqliteTransferStore.h"

namespace {

using server::TransferRestore;
using Status = server::TransferRestore::Status;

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

    std::unique_ptr<server::ServerStores> open() { return server::ServerStores::open(db_, 8); }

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

    servertest::TempDir dir_;
    std::unique_ptr<servertest::PgTestDatabase> pg_;
    std::string db_;
};

TEST_P(StoreTest, ASaveIsHandedOutOnceThenTheCodeAnswersUsedOrExpired) {
    auto stores = open();
    server::TransferStore& transfers = stores->transfers();
    const int64_t now = 1000;
    EXPECT_TRUE(transfers.insert(upload("a", now)));
    EXPECT_FALSE(transfers.insert(upload("a", now))) << "a taken hash stores nothing";
    EXPECT_TRUE(transfers.insert(upload("b", now, 10)));
    EXPECT_TRUE(transfers.insert(upload("c", now, 300)));
    EXPECT_EQ(transfers.countSaves(), 3);

    EXPECT_EQ(transfers.consume("other", "a", now + 1).status, Status::Unknown);
    EXPECT_EQ(transfers.consume("hoglet", "zzz", now + 1).status, Status::Unknown);
    TransferRestore first = transfers.consume("hoglet", "a", now + 1);
    EXPECT_EQ(first.status, Status::Restored);
    EXPECT_EQ(first.name, "Pet a");
    EXPECT_EQ(first.dateText, "7000");
    EXPECT_EQ(transfers.consume("hoglet", "a", now + 2).status, Status::AlreadyUsed);
    EXPECT_EQ(transfers.consume("hoglet", "b", now + 10).status, Status::Expired);
    EXPECT_EQ(transfers.countSaves(), 2) << "b is expired but not yet purged";

    // Purging clears expired saves at once and forgets ended codes after their grace period.
    transfers.purge(now + 10, now);
    EXPECT_EQ(transfers.countSaves(), 1);
    EXPECT_EQ(transfers.consume("hoglet", "b", now + 11).status, Status::Expired);
    transfers.purge(now + 200, now + 50);
    EXPECT_EQ(transfers.consume("hoglet", "b", now + 201).status, Status::Unknown) << "ended before 1050";
    EXPECT_EQ(transfers.consume("hoglet", "a", now + 201).status, Status::AlreadyUsed) << "ended at 1100";
    EXPECT_EQ(transfers.countSaves(), 1);
    EXPECT_EQ(transfers.consume("hoglet", "c", now + 201).status, Status::Restored);
    EXPECT_EQ(transfers.countSaves(), 0);
}

TEST_P(StoreTest, ConcurrentRestoresThroughTwoInstancesGetEachSaveOnce) {
    auto one = open();
    auto two = open();
    constexpr int kCodes = 300;
    for (int i = 0; i < kCodes; ++i) ASSERT_TRUE(one->transfers().insert(upload(std::to_string(i), 1000)));

    std::vector<std::atomic<int>> restored(kCodes);
    std::atomic<int> used{0}, other{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        server::TransferStore& store = (t % 2 ? one : two)->transfers();
        threads.emplace_back([&, t] {
            // Each pair of threads walks the codes in the same order, one through each instance.
            for (int i = (t / 2) % 4; i < kCodes; i += 4) {
                TransferRestore r = store.consume("hoglet", std::to_string(i), 1001);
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
    open()->transfers().insert(upload("kept", 1000));
    auto again = open();  // a second open migrates nothing and keeps the data
    EXPECT_EQ(again->transfers().consume("hoglet", "kept", 1001).status, Status::Restored);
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
    auto stores = server::ServerStores::open(path, 1);
    EXPECT_EQ(stores->throttle().admit("restore", "x", 10, 1, 60), 0) << "version 2's table exists";
    TransferRestore old = stores->transfers().consume("hoglet", "h", 10);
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
    auto stores = server::ServerStores::open(path, 1);
    server::TransferStore& transfers = stores->transfers();
    EXPECT_EQ(transfers.countSaves(), 2);
    EXPECT_FALSE(transfers.insert({"spent", "hoglet", "0a1b2", "x", "1", 10, 9999})) << "hashes stay unique";
    EXPECT_TRUE(transfers.insert({"new", "hoglet", "0a1b2", "New", "2", 10, 9999}));
    TransferRestore live = transfers.consume("hoglet", "live", 10);
    EXPECT_EQ(live.status, Status::Restored);
    EXPECT_EQ(live.name, "Kept");
    EXPECT_EQ(live.dateText, "-42");
    EXPECT_EQ(transfers.consume("hoglet", "spent", 10).status, Status::AlreadyUsed);
    EXPECT_EQ(transfers.consume("hoglet", "old", 10).status, Status::Expired);
    EXPECT_EQ(transfers.consume("hoglet", "new", 10).name, "New");
    transfers.purge(10, 9);
    EXPECT_EQ(transfers.consume("hoglet", "old", 11).status, Status::Unknown) << "the expiry index works";
}

TEST(SqliteStoreTest, ACodeIsFoundThroughItsIndexAndAHashPrefixIsTakenOnce) {
    servertest::TempDir dir;
    server::SqliteDatabase database(dir.file("server.db"));
    server::SqliteTransferStore transfers(database);
    // The index holds the hash's first 16 hex digits: a second hash with the same ones is "taken" (the
    // server then draws another code), one differing in them is not.
    const std::string hash(64, 'a');
    EXPECT_TRUE(transfers.insert({hash, "hoglet", "0a1b2", "First", "1", 1, 1000}));
    EXPECT_FALSE(transfers.insert(
        {std::string(16, 'a') + std::string(48, 'b'), "hoglet", "0a1b2", "x", "1", 1, 1000}));
    EXPECT_TRUE(transfers.insert(
        {std::string(15, 'a') + std::string(49, 'b'), "hoglet", "0a1b2", "y", "1", 1, 1000}));
    EXPECT_EQ(transfers.consume("hoglet", std::string(16, 'a') + std::string(48, 'b'), 2).status,
              Status::Unknown);
    EXPECT_EQ(transfers.consume("hoglet", hash, 2).name, "First");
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
                stored += transfers.insert({hash, "hoglet", "0a1b2", hash, "1", 1, 1000});
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Two uploads of one hash in one batch: the second hears "taken", as it would alone.
    EXPECT_FALSE(transfers.insert({"0-0", "hoglet", "0a1b2", "dup", "1", 1, 1000}));
    EXPECT_EQ(stored.load(), kThreads * kEach);
    EXPECT_EQ(transfers.countSaves(), kThreads * kEach);
    auto counts = transfers.commitCounts();
    EXPECT_EQ(counts.uploads, kThreads * kEach + 1);
    EXPECT_LT(counts.commits, counts.uploads / 2) << "uploads waiting at one moment share a commit";
}

}  // namespace

namespace {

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
