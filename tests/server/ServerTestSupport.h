#pragma once
// Helpers for the server tests: a scratch folder, the server run in-process on an ephemeral loopback
// port with a manual clock, and the real hoglet-server binary run as a child process.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/Config.h"
#include "server/HogletServer.h"
#include "server/PgDatabase.h"
#include "server/SqliteDatabase.h"
#include "server/SqliteNoticeStore.h"
#include "server/SqliteThrottleStore.h"
#include "server/SqliteTransferStore.h"
#include "support/TempDir.h"

namespace servertest {

// The three parameters every game request starts with.
inline const std::string kAppQuery = "appid=hoglet&osname=android&version=1.4";

using ::TempDir;  // support/TempDir.h

// A clock the test moves by hand; starts at a fixed moment.
class ManualClock {
public:
    static constexpr int64_t START = 1'700'000'000;
    std::chrono::system_clock::time_point now() const {
        return std::chrono::system_clock::time_point(std::chrono::seconds(seconds_.load()));
    }
    void advance(int64_t seconds) { seconds_ += seconds; }
    int64_t seconds() const { return seconds_.load(); }

private:
    std::atomic<int64_t> seconds_{START};
};

// The real server with real SQLite, serving on 127.0.0.1 from a thread of the test.
class InProcessServer {
public:
    explicit InProcessServer(server::Config config, const std::string& databasePath);
    // The same with a transfer store of the test's own in front of the real one (to make it fail).
    InProcessServer(server::Config config, const std::string& databasePath,
                    const std::function<server::TransferStore&(server::TransferStore& real)>& wrap);
    ~InProcessServer();

    int port() const { return port_; }
    server::HogletServer& server() { return *server_; }
    // Stops the server (answering the requests in flight) and waits for it; the destructor does too.
    void stop();
    // The separate metrics address's port, when the config names one.
    int metricsPort() const { return metricsPort_; }
    ManualClock& clock() { return clock_; }
    server::SqliteDatabase& database() { return database_; }
    server::SqliteNoticeStore& notices() { return notices_; }
    // Rows in the transfers table (to check that bad input stored nothing).
    int64_t transferRows();

private:
    ManualClock clock_;
    server::SqliteDatabase database_;
    server::SqliteTransferStore transfers_;
    server::SqliteNoticeStore notices_;
    server::SqliteThrottleStore throttle_;
    std::unique_ptr<server::HogletServer> server_;
    std::thread thread_;
    int port_ = 0;
    int metricsPort_ = 0;
};

// The hoglet-server binary as a child process.
class ServerProcess {
public:
    // Starts the binary with args and waits for its "listening on" line; fails the test if none comes.
    explicit ServerProcess(const std::vector<std::string>& args, const std::string& stderrFile);
    ~ServerProcess();

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    void signal(int signal);
    // Waits for the exit; nullopt on time-out. Otherwise the exit code, or 128 + signal number.
    std::optional<int> wait(std::chrono::seconds timeout);

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool reaped_ = false;
};

// One TCP connection spoken to byte by byte, for what an HTTP client library will not send: slow
// requests, pipelined ones, bodies on GET, a chosen loopback source address (127.0.0.2, ...).
class RawConnection {
public:
    struct Answer {
        int status = 0;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string header(const std::string& name) const;
    };

    // Connects to 127.0.0.1:port from source (any 127.x.y.z; empty: the kernel's choice).
    explicit RawConnection(int port, const std::string& source = "");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    // Reads one answer (status line, headers, Content-Length body); nullopt on a close or time-out.
    // headOnly: the answer to a HEAD request, which has no body whatever Content-Length says.
    std::optional<Answer> read(std::chrono::milliseconds timeout = std::chrono::seconds(5),
                               bool headOnly = false);
    // Whether the server closed the connection (reads EOF or a reset) within the time-out.
    bool closedWithin(std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
    std::string buffer_;
};

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the binary to its end (for the notice commands, --help, bad arguments).
CommandResult runBinary(const std::vector<std::string>& args);

std::string readFile(const std::string& path);

// The tests' own PostgreSQL server (tests/server/pg_cluster.sh, started by a CTest fixture): the URL
// of its maintenance database, or nullopt when none runs.
std::optional<std::string> postgresUrl();
// Skips the test when no PostgreSQL runs, except under CI=true, where that is a failure.
#define REQUIRE_POSTGRES()                                                                      \
    do {                                                                                        \
        if (!servertest::postgresUrl()) {                                                       \
            const char* ci = std::getenv("CI");                                                 \
            if (ci && std::string(ci) == "true") FAIL() << "no PostgreSQL for the tests in CI"; \
            GTEST_SKIP() << "no PostgreSQL (install postgresql; run through ctest)";            \
        }                                                                                       \
    } while (0)

// A fresh, empty database on the tests' PostgreSQL, dropped when this goes.
class PgTestDatabase {
public:
    PgTestDatabase();
    ~PgTestDatabase();
    const std::string& url() const { return url_; }

private:
    std::string name_;
    std::string url_;
};

// Encodes a query value the way the game does: space as "+", reserved and non-ASCII bytes as "%xx".
std::string gameEncode(const std::string& text);

}  // namespace servertest
