// Three hoglet-server processes on one PostgreSQL database, as behind a load balancer: each code is
// restored once however the restores are spread, acknowledged uploads survive instances being killed,
// the throttle counts a client's failures over all instances, and a notice added with the notice
// command shows on every instance.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "ServerTestSupport.h"

using nlohmann::json;
using servertest::kAppQuery;
using servertest::ServerProcess;

namespace {

constexpr int kInstances = 3;
// Higher than kInstances on purpose: five failures spread round-robin over three instances leave
// at most two on one of them, so only a count shared by all can reach the limit.
constexpr int kMaxFailures = 5;

struct Reply {
    int status = 0;  // 0: no answer (connection refused or cut)
    std::string body;
    std::string retryAfter;
};

// One GET over a fresh connection from a chosen loopback address: the server keys its throttle on the
// client address, so each simulated player gets an address of its own.
Reply getFrom(const std::string& source, int port, const std::string& target) {
    // Returned as it stands, with status 0, when the socket, bind, connect or send fails or no
    // complete response head comes back.
    Reply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return reply;
    // Limits each recv, not the whole exchange. When it expires recv returns -1, the read loop
    // ends, and whatever has arrived by then is parsed.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // The reply is read until the server closes the connection. Without Connection: close a
    // kept-alive connection would hold the loop until the receive time-out.
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // The bind must come before the connect, or the kernel would choose the source address.
    // MSG_NOSIGNAL turns a connection cut by a killed instance into a failed send instead of a
    // SIGPIPE that would end the test process.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) text.append(buffer, static_cast<size_t>(n));
        const size_t headEnd = text.find("\r\n\r\n");
        if (text.rfind("HTTP/1.1 ", 0) == 0 && headEnd != std::string::npos) {
            // "HTTP/1.1 " is nine characters long, so the three status digits start at offset 9.
            reply.status = std::stoi(text.substr(9, 3));
            reply.body = text.substr(headEnd + 4);
            // The search covers the body too, so a match counts only when it lies before headEnd.
            // The value starts 13 characters on, the length of "Retry-After: ", and runs to the
            // end of that line.
            const size_t retry = text.find("Retry-After: ");
            if (retry != std::string::npos && retry < headEnd)
                reply.retryAfter = text.substr(retry + 13, text.find("\r\n", retry) - retry - 13);
        }
    }
    ::close(fd);
    return reply;
}

// The n-th simulated player's address: 127.1.0.1, 127.1.0.2, ...
std::string playerAddress(int block, int n) {
    // The last part runs from 1 to 250, so 0 and 255 never occur: block 2, n 251 gives 127.2.1.2.
    // n must stay below 64000, or the third part would pass 255.
    return "127." + std::to_string(block) + "." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
}

std::string restoreTarget(const std::string& code) {
    return "/dataTransfer_get?" + kAppQuery + "&code=" + code;
}

class MultiInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_POSTGRES();
        database_ = std::make_unique<servertest::PgTestDatabase>();
        config_ = dir_.file("server.json");
        json settings{
            {"db", database_->url()},
            {"secret_file", dir_.file("server.key")},
            {"throttle", {{"max_failures", kMaxFailures}, {"window_seconds", 600}}},
            {"upload_throttle", {{"max_uploads", 1000000}}},  // every upload here comes from one address
            {"threads", 24}};
        settings.update(moreSettings());
        std::ofstream(config_) << settings.dump();
        // The first start creates the key file and the schema; the others then start together.
        start(0);
        std::vector<std::thread> starting;
        for (int i = 1; i < kInstances; ++i) starting.emplace_back([this, i] { start(i); });
        for (auto& thread : starting) thread.join();
        for (int i = 0; i < kInstances; ++i)
            ASSERT_TRUE(instances_[static_cast<size_t>(i)]) << "instance " << i;
    }

    // What a test's instances are configured with beyond the above.
    virtual json moreSettings() { return json::object(); }

    void start(int i) {
        // Built before the lock is taken, so instances can start side by side and port() is not
        // held up meanwhile. Listening on port 0 lets the system choose, so a restarted instance
        // may come back on another port.
        auto process = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--config", config_},
            dir_.file("instance" + std::to_string(i) + ".log"));
        std::lock_guard lock(mutex_);
        // Read before the move below, which leaves process null. Until this line runs after a
        // kill, port() still hands out the dead instance's old port and uploads sent there fail.
        ports_[static_cast<size_t>(i)] = process->port();
        instances_[static_cast<size_t>(i)] = std::move(process);
    }

    int port(int i) {
        std::lock_guard lock(mutex_);
        // Callers can pass any running counter that is not negative: port(7) is instance 1 and
        // port(8) is instance 2.
        return ports_[static_cast<size_t>(i % kInstances)];
    }

    // Uploads through instance i; the code when acknowledged (and the status in `status`).
    std::optional<std::string> upload(int i, const std::string& name, int* status = nullptr) {
        httplib::Client client("127.0.0.1", port(i));
        client.set_connection_timeout(2);
        // A moment in late 2020, local time: one the server accepts.
        auto res = client.Get(("/dataTransfer_add?" + kAppQuery + "&name=" + name +
                               "&date_text=-8585977412345678901&user_id=0a1b2")
                                  .c_str());
        if (status) *status = res ? res->status : 0;
        if (!res || res->status != 200) return std::nullopt;
        return json::parse(res->body).at("code").get<std::string>();
    }

    servertest::TempDir dir_;
    std::unique_ptr<servertest::PgTestDatabase> database_;
    std::string config_;
    std::mutex mutex_;
    // Declared after dir_ and database_ and therefore destroyed before them, so the process
    // objects go while the files and the database they use still exist.
    std::array<std::unique_ptr<ServerProcess>, kInstances> instances_;
    std::array<int, kInstances> ports_{};
};

TEST_F(MultiInstanceTest, EachCodeIsRestoredOnceThroughTwoInstancesAtOnce) {
    constexpr int kCodes = 1000, kThreads = 8;
    std::vector<std::string> codes(kCodes);
    {
        std::vector<std::thread> uploaders;
        for (int t = 0; t < kThreads; ++t) {
            uploaders.emplace_back([&, t] {
                // Thread 3 takes codes 3, 11, 19 and so on. No two threads share an index and the
                // vector is already at full size, so the writes need no lock.
                for (int i = t; i < kCodes; i += kThreads)
                    codes[static_cast<size_t>(i)] = upload(i, "p" + std::to_string(i)).value_or("");
            });
        }
        for (auto& thread : uploaders) thread.join();
    }
    for (int i = 0; i < kCodes; ++i) ASSERT_FALSE(codes[static_cast<size_t>(i)].empty()) << "upload " << i;

    // Two groups of threads walk the codes in the same order, one through instance i, the other
    // through instance i + 1, so both restores of a code arrive at two instances at the same moment.
    std::vector<std::array<Reply, 2>> replies(kCodes);
    std::vector<std::thread> restorers;
    for (int side = 0; side < 2; ++side) {
        for (int t = 0; t < kThreads; ++t) {
            restorers.emplace_back([&, side, t] {
                // Code 7 goes to instance 1 on side 0 and instance 2 on side 1. Both requests use
                // one player address that no other code uses, so two requests stay below
                // kMaxFailures and the throttle cannot decide the outcome.
                for (int i = t; i < kCodes; i += kThreads)
                    replies[static_cast<size_t>(i)][static_cast<size_t>(side)] = getFrom(
                        playerAddress(1, i), port(i + side), restoreTarget(codes[static_cast<size_t>(i)]));
            });
        }
    }
    for (auto& thread : restorers) thread.join();
    for (int i = 0; i < kCodes; ++i) {
        const auto& pair = replies[static_cast<size_t>(i)];
        // A sum of 2 would mean the save was handed out twice, 0 that neither player got it.
        // Picking won and lost below relies on exactly one.
        const int winners = (pair[0].status == 200) + (pair[1].status == 200);
        ASSERT_EQ(winners, 1) << "code " << i << ": " << pair[0].status << " / " << pair[1].status;
        const Reply& won = pair[0].status == 200 ? pair[0] : pair[1];
        const Reply& lost = pair[0].status == 200 ? pair[1] : pair[0];
        EXPECT_EQ(json::parse(won.body).at("name"), "p" + std::to_string(i));
        EXPECT_EQ(lost.status, 410);
        EXPECT_EQ(json::parse(lost.body).at("error"), "transfer code already used");
    }
}

TEST_F(MultiInstanceTest, AcknowledgedUploadsSurviveInstancesKilledAndRestarted) {
    std::atomic<bool> running{true};
    std::mutex ackedMutex;
    std::vector<std::pair<std::string, std::string>> acked;  // code, name
    std::atomic<int> refused{0};
    std::vector<std::thread> uploaders;
    for (int t = 0; t < 6; ++t) {
        uploaders.emplace_back([&, t] {
            for (int n = 0; running; ++n) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a steady stream, not a flood
                const std::string name = "u" + std::to_string(t) + "x" + std::to_string(n);
                // Only a code that reached the client is recorded. An upload that was stored but
                // whose answer was cut off counts as refused and is not checked later.
                if (auto code = upload(t + n, name)) {
                    std::lock_guard lock(ackedMutex);
                    acked.emplace_back(*code, name);
                } else {
                    ++refused;  // that instance was down: not acknowledged, nothing promised
                }
            }
        });
    }
    // Kill one instance after another, mid-traffic, and bring each back.
    for (int round = 0; round < 6; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Six rounds over three instances kill each of them twice.
        const int victim = round % kInstances;
        {
            // Held until the process is gone, so port() waits during the kill. The block must end
            // before start(), which locks the same non-recursive mutex, and before the pause, in
            // which uploads run into the dead instance.
            std::lock_guard lock(mutex_);
            instances_[static_cast<size_t>(victim)]->signal(SIGKILL);
            EXPECT_EQ(instances_[static_cast<size_t>(victim)]->wait(std::chrono::seconds(10)), 128 + SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        start(victim);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    running = false;
    for (auto& thread : uploaders) thread.join();
    // Guards against a hollow pass: with hardly any acknowledged uploads the check below would
    // prove little.
    ASSERT_GT(acked.size(), 100u);

    std::atomic<size_t> next{0};
    std::atomic<int> restored{0};
    std::vector<std::thread> restorers;
    for (int t = 0; t < 8; ++t) {
        restorers.emplace_back([&] {
            // The atomic counter gives each index to one thread, so no code is tried twice. acked
            // is read without its lock because the uploaders have been joined.
            for (size_t i = next++; i < acked.size(); i = next++) {
                Reply r = getFrom(playerAddress(2, static_cast<int>(i % 60000)), port(static_cast<int>(i)),
                                  restoreTarget(acked[i].first));
                // The name is compared as well, so a code that returned another player's save
                // would count as lost.
                if (r.status == 200 && json::parse(r.body).at("name") == acked[i].second) {
                    ++restored;
                } else {
                    ADD_FAILURE() << "acknowledged upload " << acked[i].second << " lost: " << r.status << " "
                                  << r.body;
                }
            }
        });
    }
    for (auto& thread : restorers) thread.join();
    EXPECT_EQ(restored.load(), static_cast<int>(acked.size()));
    std::cout << acked.size() << " acknowledged uploads restored, " << refused.load()
              << " refused while an instance was down\n";
}

TEST_F(MultiInstanceTest, TheThrottleCountsFailuresOverAllInstancesAndNoticesShowEverywhere) {
    const std::string guesser = "127.3.0.1";
    for (int i = 0; i < kMaxFailures; ++i) {
        // The guesses go to instances 0, 1, 2, 0 and 1, and each must still be answered as an
        // unknown code.
        EXPECT_EQ(getFrom(guesser, port(i), restoreTarget("AAAA-BBBB-CCCC")).status, 404) << "guess " << i;
    }
    for (int i = 0; i < kInstances; ++i) {
        // Instance 2 has seen just one of the five failures itself, yet it must refuse as well.
        Reply turnedAway = getFrom(guesser, port(i), restoreTarget("AAAA-BBBB-CCCC"));
        EXPECT_EQ(turnedAway.status, 429) << "instance " << i;
        EXPECT_FALSE(turnedAway.retryAfter.empty());
    }
    EXPECT_EQ(getFrom("127.3.0.2", port(0), restoreTarget("AAAA-BBBB-CCCC")).status, 404) << "another player";

    // A separate process writes the notice straight to the database while the instances run, so
    // they must show it without a restart.
    auto added = servertest::runBinary({"notice", "add", "--db", database_->url(), "--app", "hoglet",
                                        "--lang", "en", "--id", "n1", "--text", "Hello from the operator"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    for (int i = 0; i < kInstances; ++i) {
        Reply list = getFrom("127.0.0.1", port(i), "/?" + kAppQuery + "&lang=en");
        ASSERT_EQ(list.status, 200);
        EXPECT_EQ(json::parse(list.body).at(0).at("text"), "Hello from the operator") << "instance " << i;
    }
}

class CappedMultiInstanceTest : public MultiInstanceTest {
protected:
    static constexpr int kCap = 60;
    json moreSettings() override { return {{"max_stored_saves", kCap}}; }
};

TEST_F(CappedMultiInstanceTest, MaxStoredSavesIsExactOverAllInstancesUploadingAtOnce) {
    std::atomic<int> stored{0}, full{0}, other{0};
    std::mutex codesMutex;
    std::vector<std::string> codes;
    std::vector<std::thread> uploaders;
    for (int t = 0; t < 12; ++t) {
        uploaders.emplace_back([&, t] {
            for (int n = 0; n < 25; ++n) {
                int status = 0;
                auto code = upload(t + n, "p" + std::to_string(t) + "x" + std::to_string(n), &status);
                if (code) {
                    ++stored;
                    std::lock_guard lock(codesMutex);
                    codes.push_back(*code);
                } else {
                    ++(status == 507 ? full : other);
                }
            }
        });
    }
    for (auto& thread : uploaders) thread.join();
    EXPECT_EQ(stored.load(), kCap) << "each instance once counted only its own uploads on top of a recount";
    EXPECT_EQ(full.load(), 300 - kCap);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(server::PgConnection(database_->url()).exec("SELECT COUNT(*) FROM transfers").integer(0, 0),
              kCap);
    // Restores through one instance make room on the others, exactly as much.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(getFrom(playerAddress(4, i), port(i), restoreTarget(codes[static_cast<size_t>(i)])).status,
                  200);
    int placed = 0;
    for (int i = 0; i < 9; ++i) placed += upload(i + 1, "again" + std::to_string(i)).has_value();
    EXPECT_EQ(placed, 5);
}

class FaultyDatabaseTest : public MultiInstanceTest {
protected:
    json moreSettings() override {
        return {{"db_statement_timeout_seconds", 1}, {"db_connect_timeout_seconds", 2}};
    }

    // The answer of instance i to an upload, and how long it took.
    std::pair<int, double> timedUpload(int i, const std::string& name) {
        auto start = std::chrono::steady_clock::now();
        int status = 0;
        upload(i, name, &status);
        return {status, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    }
};

TEST_F(FaultyDatabaseTest, AFrozenOrLockedDatabaseGivesFast503sAndARestartNoFailure) {
    for (int i = 0; i < kInstances * 4; ++i) ASSERT_TRUE(upload(i, "warm" + std::to_string(i)));
    // A lock held on the saves: the uploads wait for their time-out and answer 503; what does not need
    // the table (the notice list) still answers.
    {
        server::PgConnection holder(database_->url());
        holder.run("BEGIN; LOCK TABLE transfers IN ACCESS EXCLUSIVE MODE");
        for (int i = 0; i < kInstances; ++i) {
            auto [status, seconds] = timedUpload(i, "locked" + std::to_string(i));
            EXPECT_EQ(status, 503) << "instance " << i;
            EXPECT_LT(seconds, 3.0) << "instance " << i;
            EXPECT_EQ(getFrom("127.0.0.1", port(i), "/?" + kAppQuery + "&lang=en").status, 200);
        }
        holder.run("ROLLBACK");
    }

    // The database's processes serving the instances stop, as a frozen database's would: no request
    // waits long; those on a frozen connection answer 503, and fresh connections serve again.
    server::PgConnection admin(database_->url());
    server::PgResult idle = admin.exec(
        "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() AND "
        "state = 'idle'");
    std::vector<pid_t> frozen;
    for (int r = 0; r < idle.rows(); ++r) frozen.push_back(static_cast<pid_t>(idle.integer(r, 0)));
    ASSERT_FALSE(frozen.empty());
    struct Thaw {
        std::vector<pid_t>& pids;
        ~Thaw() {
            for (pid_t pid : pids) ::kill(pid, SIGCONT);
        }
    } thaw{frozen};
    for (pid_t pid : frozen) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    int unavailable = 0;
    for (int n = 0; n < 12; ++n) {
        auto [status, seconds] = timedUpload(n, "frozen" + std::to_string(n));
        EXPECT_TRUE(status == 200 || status == 503) << status;
        EXPECT_LT(seconds, 4.0) << "request " << n;
        unavailable += status == 503;
    }
    EXPECT_GT(unavailable, 0);
    for (int i = 0; i < kInstances; ++i)
        EXPECT_TRUE(upload(i, "thawing" + std::to_string(i))) << "instance " << i;
    for (pid_t pid : frozen) ::kill(pid, SIGCONT);

    // A restart ends every connection in every pool: none of the requests after it fails.
    admin.run(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid "
        "<> "
        "pg_backend_pid()");
    for (int n = 0; n < kInstances * 8; ++n) {
        int status = 0;
        upload(n, "restarted" + std::to_string(n), &status);
        EXPECT_EQ(status, 200) << "request " << n;
    }
}

}  // namespace
