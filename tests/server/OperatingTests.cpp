// Running the server as an operator does: a drain before a restart, SIGHUP for a new log file and new
// limits, a log pipe that stops taking lines, a disk that fills up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "ServerTestSupport.h"
#include "base/SqliteStatement.h"
#include "server/ServerLog.h"
#include "server/StoreError.h"

using nlohmann::json;
using servertest::InProcessServer;
using servertest::kAppQuery;
using servertest::RawConnection;
using servertest::readFile;
using servertest::ServerProcess;
using namespace std::chrono_literals;

namespace {

// `extra` must consist of whole header lines, each ending in CRLF, because the last CRLF here
// closes the head. No Connection header is sent, so under HTTP/1.1 the connection stays open
// unless the server says otherwise.
std::string get(const std::string& target, const std::string& extra = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: hoglet\r\n" + extra + "\r\n";
}

std::string uploadTarget(int i) {
    return "/dataTransfer_add?" + kAppQuery + "&name=p" + std::to_string(i) +
           "&date_text=-8585977412345678901&user_id=0a1b2";
}

// When no answer arrives within five seconds the caller gets a default Answer, so it can read the
// fields without checking for an empty optional.
RawConnection::Answer ask(int port, const std::string& request) {
    RawConnection c(port);
    c.send(request);
    return c.read(5s).value_or(RawConnection::Answer{});
}

// Waits until `done()` holds, at most `limit`.
template <typename F>
bool eventually(F done, std::chrono::milliseconds limit = 5s) {
    // The condition is tried before the clock is looked at, so it is tested at least once even
    // with a limit of zero. The limit does not interrupt a call to `done()` that itself takes
    // long.
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class OperatingTest : public ::testing::Test {
protected:
    void SetUp() override { server::ServerLog::setEnabled(false); }
    void TearDown() override { server::ServerLog::setEnabled(true); }
    // The servers are locals of the test bodies, so they are gone before the fixture removes this
    // directory with their databases and logs.
    servertest::TempDir dir_;
};

TEST_F(OperatingTest, ADrainTurnsHealthRedWhileServingThenAnswersWhatIsInFlight) {
    server::Config config;
    config.metricsHost = "127.0.0.1";
    // Port 0 lets the system pick a free port; the test reads the real one back through
    // metricsPort().
    config.metricsPort = 0;
    config.uploadMaxPerWindow = 1000;
    InProcessServer running(config, dir_.file("server.db"));
    EXPECT_EQ(ask(running.metricsPort(), get("/healthz")).status, 200);

    // Another connection holds the database's write lock: an upload sent now stays in flight.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.file("server.db").c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    RawConnection inFlight(running.port());
    ASSERT_TRUE(inFlight.send(get(uploadTarget(1))));
    // Nothing reports that the upload has reached the locked database, so it is given 200 ms to
    // get there before the drain begins.
    std::this_thread::sleep_for(200ms);

    running.server().beginDrain();
    auto health = ask(running.metricsPort(), get("/healthz"));
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(json::parse(health.body).at("status"), "draining");
    // Still served, and each answer closes its connection so keep-alive clients move on.
    RawConnection player(running.port());
    ASSERT_TRUE(player.send(get("/getTime")));
    auto time = player.read();
    ASSERT_TRUE(time);
    EXPECT_EQ(time->status, 200);
    // The request did not ask for the connection to be closed, so this header comes from the
    // drain.
    EXPECT_EQ(time->header("Connection"), "close");

    // stop() waits for the upload in flight, which in turn waits for the lock this thread holds.
    // Called directly here it would keep the ROLLBACK below from being reached, hence the thread
    // of its own.
    auto stopped = std::async(std::launch::async, [&] { running.stop(); });
    // The listener goes: a new connection is refused.
    EXPECT_TRUE(eventually([&] { return !RawConnection(running.port()).connected(); }));
    // A wait of 0 ms only looks at the state: the listener is already closed, yet stop() must
    // still be waiting for the upload.
    EXPECT_EQ(stopped.wait_for(0ms), std::future_status::timeout) << "stopped with a request in flight";
    // Giving up the lock lets the upload finish. This has to come before the read below, which
    // would otherwise wait for an answer that cannot be made yet.
    ASSERT_EQ(sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(blocker);
    auto answered = inFlight.read();
    ASSERT_TRUE(answered) << "the request in flight got no answer";
    EXPECT_EQ(answered->status, 200) << answered->body;
    EXPECT_EQ(stopped.wait_for(10s), std::future_status::ready);
}

// A transfer store whose writes can be made to fail as on a full disk (as the stores report it).
class FillingStore : public server::TransferStore {
public:
    explicit FillingStore(server::TransferStore& real) : real_(real) {}
    // Atomic because the test sets it while the server's threads may be inside insert().
    std::atomic<bool> full{false};
    Insert insert(const server::TransferUpload& upload, int64_t maxSaves) override {
        // Thrown before the real store is reached, so a refused upload leaves nothing behind in
        // the database.
        if (full) throw server::StoreUnavailable("SQLite: database or disk is full", true);
        return real_.insert(upload, maxSaves);
    }
    server::TransferRestore consume(const std::string& app, const std::string& hash,
                                    const std::string& userId, int64_t now) override {
        return real_.consume(app, hash, userId, now);
    }
    void purge(int64_t now, int64_t forgetBefore) override { real_.purge(now, forgetBefore); }
    bool claimPurge(int64_t now, int64_t nextDue) override { return real_.claimPurge(now, nextDue); }
    int64_t countSaves() override { return real_.countSaves(); }
    // Goes through to the real store even while `full` is set, so this check does not see the
    // simulated full disk.
    void checkWritable() override { real_.checkWritable(); }

private:
    server::TransferStore& real_;
};

TEST_F(OperatingTest, HealthIsRedWhileTheStoreCannotWrite) {
    server::Config config;
    config.uploadMaxPerWindow = 1000;
    // Declared before the server so that it is destroyed after it; the server uses the store
    // through the reference returned below.
    std::unique_ptr<FillingStore> store;
    InProcessServer running(config, dir_.file("server.db"),
                            [&](server::TransferStore& real) -> server::TransferStore& {
                                // Runs while the server is being constructed, with the store it
                                // would otherwise use, so `store` is set once `running` exists.
                                store = std::make_unique<FillingStore>(real);
                                return *store;
                            });
    EXPECT_EQ(ask(running.port(), get(uploadTarget(1))).status, 200);
    EXPECT_EQ(ask(running.port(), get("/healthz")).status, 200);
    store->full = true;
    // The failed upload comes before the health check on purpose: it is the write that meets the
    // full disk, as setting the flag does nothing by itself.
    EXPECT_EQ(ask(running.port(), get(uploadTarget(2))).status, 503) << "the database is not available now";
    auto health = ask(running.port(), get("/healthz"));
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(json::parse(health.body).at("status"), "store cannot write");
    // Space again: the next write that goes through turns it green.
    store->full = false;
    EXPECT_EQ(ask(running.port(), get(uploadTarget(3))).status, 200);
    EXPECT_EQ(ask(running.port(), get("/healthz")).status, 200);
}

std::vector<json> accessLines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a line that is not valid JSON gives a discarded value, which
        // is no object and is skipped. That covers a last line caught half written by the log's
        // thread.
        json entry = json::parse(line, nullptr, false);
        if (entry.is_object() && entry.value("level", "") == "access") lines.push_back(entry);
    }
    return lines;
}

TEST_F(OperatingTest, SighupReopensTheLogAndTakesNewLimitsWithoutStopping) {
    const std::string config = dir_.file("config.json");
    const std::string log = dir_.file("server.log");
    // `extra` holds JSON members without outer braces. The temporary stream is closed at the end
    // of the statement, so the whole file is on disk before a signal makes the server read it.
    auto writeConfig = [&](const std::string& extra) {
        std::ofstream(config) << R"({"log_file":")" << log << R"(","drain_seconds":0,)" << extra << "}";
    };
    writeConfig(R"("throttle":{"max_failures":1}, "threads":4)");
    ServerProcess process({"--listen", "127.0.0.1:0", "--db", dir_.file("server.db"), "--config", config},
                          dir_.file("stderr.log"));
    const std::string guess = get("/dataTransfer_get?" + kAppQuery + "&code=2345-6789-ABCD");
    // With max_failures at 1 this unknown code is looked up and uses up the allowance, so the same
    // request is turned away with 429 right after.
    EXPECT_EQ(ask(process.port(), guess).status, 404);
    EXPECT_EQ(ask(process.port(), guess).status, 429);

    // The log is written a moment later, by a thread of its own.
    ASSERT_TRUE(eventually([&] { return accessLines(readFile(log)).size() == 2; })) << readFile(log);
    // logrotate moves the file away, the config gets new limits, SIGHUP.
    std::filesystem::rename(log, log + ".1");
    // Three settings change, and they are expected to differ in effect: throttle and access_log
    // apply at once, threads only after a restart.
    writeConfig(R"("throttle":{"max_failures":100}, "access_log":false, "threads":8)");
    process.signal(SIGHUP);
    // The old file now has another name, so text found under this path proves that the server
    // opened a new file there.
    ASSERT_TRUE(eventually([&] { return readFile(log).find("SIGHUP") != std::string::npos; }))
        << readFile(log);
    std::string reloaded = readFile(log);
    EXPECT_NE(reloaded.find("now in effect: throttle, access_log"), std::string::npos) << reloaded;
    EXPECT_NE(reloaded.find("waiting for a restart: threads"), std::string::npos) << reloaded;
    EXPECT_EQ(ask(process.port(), guess).status, 404);  // the new limit
    // Still the two lines from before the rename: the guess after the reload added none to the old
    // file.
    EXPECT_EQ(accessLines(readFile(log + ".1")).size(), 2u);

    // A broken file changes nothing and stops nothing.
    std::ofstream(config) << "{";
    process.signal(SIGHUP);
    ASSERT_TRUE(
        eventually([&] { return readFile(log).find("settings were not changed") != std::string::npos; }));
    EXPECT_EQ(ask(process.port(), guess).status, 404);
    process.signal(SIGTERM);
    EXPECT_EQ(process.wait(std::chrono::seconds(20)), 0);
    // Read after the process has exited, so no line can still be on its way to the file.
    EXPECT_TRUE(accessLines(readFile(log)).empty()) << "access_log: false still wrote access lines";
}

TEST_F(OperatingTest, ALogPipeThatStallsHoldsUpNothing) {
    // Standard error is a pipe whose reader never reads: once its buffer is full, every write to it
    // would wait forever.
    const std::string fifo = dir_.file("stderr.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets the read end open although no writer exists yet; a plain open would wait for
    // one, and the server starts only below. The descriptor stays open to the end, since writes to
    // a pipe without a reader fail instead of stalling.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::string config = dir_.file("config.json");
    std::ofstream(config) << R"({"drain_seconds":0})";
    ServerProcess process({"--listen", "127.0.0.1:0", "--db", dir_.file("server.db"), "--config", config},
                          fifo);
    httplib::Client client("127.0.0.1", process.port());
    client.set_keep_alive(true);
    // Should the server stall, the request gives up after two seconds and the loop ends, instead
    // of hanging the test.
    client.set_read_timeout(2);
    // Far more access lines than the pipe and the log's queue hold.
    auto slowest = std::chrono::steady_clock::duration::zero();
    int answered = 0;
    for (int i = 0; i < 30000; ++i) {
        auto start = std::chrono::steady_clock::now();
        auto res = client.Get("/getTime");
        // The worst single request is kept, because an average over 30000 would hide one long
        // stall.
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        if (!res || res->status != 200) break;
        ++answered;
    }
    EXPECT_EQ(answered, 30000);
    EXPECT_LT(slowest, 1s);
    auto health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    // The leading newline ties the match to the start of a line, passing over comment lines that
    // mention the same name. Newline, 30 characters of name and a space make the 32 skipped below
    // to reach the number.
    auto at = metrics->body.find("\nhoglet_log_lines_dropped_total ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stoll(metrics->body.substr(at + 32)), 0);
    // The pipe has still not been read, so a clean exit within the limit shows that shutting down
    // does not wait for the log to drain either.
    process.signal(SIGTERM);
    EXPECT_EQ(process.wait(std::chrono::seconds(15)), 0);
    ::close(reader);
}

}  // namespace
