// The libcurl client against a real HTTP server on loopback (cpp-httplib in this process).
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/CurlHttp.h"

namespace {

using namespace std::chrono_literals;

// Checks the HTTP client end to end: requests go over real sockets to a server in the same
// process, and answers come back as callbacks run from poll(). The server handlers run on its own
// threads, while the test thread must keep polling or it sees no answer. fetch() wraps that loop
// for a single request; tests that need several requests at once, or none finished, poll by hand.
// Where a test uses both, the server is declared before the client, so the client is destroyed
// first, while the server still runs.
class LoopbackServer {
public:
    LoopbackServer() {
        server.Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
            ++helloHits;
            res.set_header("X-Test-Value", "Forty Two");
            res.set_content("{\"hello\":\"world\"}", "application/json");
        });
        server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body", "text/plain");
        });
        server.Get("/redirect",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        server.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            std::string body(6 * 1024 * 1024, 'x');
            // Marks the start of each 4096-byte block with a letter cycling a to z, so a lost or
            // misplaced piece shows. Block 27 gets 27 % 26 = 1, which is 'b'.
            for (size_t i = 0; i < body.size(); i += 4096) body[i] = static_cast<char>('a' + (i / 4096) % 26);
            res.set_content(body, "application/octet-stream");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            // Holds the answer until the destructor sets the flag, or 20 seconds at most. The
            // predicate covers spurious wakeups and a release that came before the wait began.
            released.wait_for(lock, 20s, [this] { return release; });
            res.set_content("late", "text/plain");
        });
        // Binding comes before the thread starts, so the port the system picked is known by the
        // time url() needs it.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackServer() {
        {
            // The flag changes under the mutex the slow handler waits with, so the wakeup cannot
            // slip between its check and its sleep.
            std::lock_guard lock(mutex);
            release = true;
        }
        // Waiting handlers are woken before the stop and join; otherwise the join could last as
        // long as a slow handler keeps sleeping.
        released.notify_all();
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Atomic because server threads increment it while the test thread reads it.
    std::atomic<int> helloHits{0};
};

// Polls on this (the "main") thread until the request's callback ran; the callback must run here.
engine::HttpResponse fetch(engine::CurlHttp& http, const std::string& url, double timeout = 10) {
    std::optional<engine::HttpResponse> got;
    std::thread::id calledOn;
    http.get({url, timeout}, [&](const engine::HttpResponse& r) {
        got = r;
        calledOn = std::this_thread::get_id();
    });
    // Longer than the default 10-second request timeout, so the client's own timeout normally ends
    // the loop first.
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!got && std::chrono::steady_clock::now() < deadline) {
        http.poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(got) << "no answer for " << url;
    // Without a callback the id stays default-constructed, which matches no running thread, so
    // this fails as well.
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    return got.value_or(engine::HttpResponse{});
}

TEST(CurlHttp, DeliversStatusHeadersAndBodyOnThePollingThread) {
    LoopbackServer server;
    engine::CurlHttp http;
    auto r = fetch(http, server.url("/hello"));
    EXPECT_FALSE(r.networkError) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.body, "{\"hello\":\"world\"}");
    EXPECT_EQ(r.header("x-test-value"), "Forty Two");  // names in lower case
    EXPECT_EQ(r.header("content-type"), "application/json");
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST(CurlHttp, ErrorStatusesArriveAsAnswersNotNetworkErrors) {
    LoopbackServer server;
    engine::CurlHttp http;
    for (int status : {404, 500, 410}) {
        auto r = fetch(http, server.url("/status/" + std::to_string(status)));
        EXPECT_FALSE(r.networkError) << status;
        EXPECT_EQ(r.status, status);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.body, "status body");
    }
}

TEST(CurlHttp, DoesNotFollowRedirects) {
    LoopbackServer server;
    engine::CurlHttp http;
    auto r = fetch(http, server.url("/redirect"));
    EXPECT_EQ(r.status, 302);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.header("location"), "/hello");
}

TEST(CurlHttp, NetworkFailuresCarryCurlsMessage) {
    // A port that was just free: nothing listens there.
    int freePort = 0;
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one; getsockname then reads back
        // which.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        freePort = ntohs(addr.sin_port);
        ::close(fd);
    }
    engine::CurlHttp http;
    auto refused = fetch(http, "http://127.0.0.1:" + std::to_string(freePort) + "/");
    EXPECT_TRUE(refused.networkError);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.status, 0);
    // Leaves out the first letter so that both "Connect" and "connect" match.
    EXPECT_NE(refused.error.find("onnect"), std::string::npos) << refused.error;

    // A URL that is not HTTP must fail; a body here would mean a local file had been read.
    auto scheme = fetch(http, "file:///etc/passwd");
    EXPECT_TRUE(scheme.networkError);
    EXPECT_TRUE(scheme.body.empty());

    auto malformed = fetch(http, "http://");
    EXPECT_TRUE(malformed.networkError);
    EXPECT_FALSE(malformed.error.empty());
}

TEST(CurlHttp, SlowAnswerEndsInATimeOut) {
    LoopbackServer server;
    engine::CurlHttp http;
    auto started = std::chrono::steady_clock::now();
    auto r = fetch(http, server.url("/slow"), 0.3);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(r.networkError);
    EXPECT_NE(r.error.find("imeout"), std::string::npos) << r.error;
    // A loose bound for slow machines, yet far below the 20 seconds the handler would hold the
    // answer.
    EXPECT_LT(took, 5s);
}

TEST(CurlHttp, LargeBodyArrivesWhole) {
    LoopbackServer server;
    engine::CurlHttp::Options options;
    options.maxBodyBytes = 6u * 1024 * 1024;  // exactly the body: a limit is inclusive
    engine::CurlHttp http(options);
    auto r = fetch(http, server.url("/large"));
    // Stops the test on a short body, since the checks below index into it.
    ASSERT_EQ(r.body.size(), 6u * 1024 * 1024) << r.error;
    EXPECT_EQ(r.body[0], 'a');
    EXPECT_EQ(r.body[4096 * 27], 'b');
    EXPECT_EQ(r.body[1], 'x');
}

TEST(CurlHttp, ABodyOverItsLimitFailsTheRequestAndKeepsNothing) {
    LoopbackServer server;
    engine::CurlHttp http;  // 1 MB by default
    auto over = fetch(http, server.url("/large"));
    EXPECT_TRUE(over.networkError);
    EXPECT_FALSE(over.ok());
    EXPECT_EQ(over.error, "the reply is larger than 1048576 bytes");
    EXPECT_TRUE(over.tooLarge) << "an answer came: no connection trouble";
    EXPECT_TRUE(over.body.empty());
    // A request's own limit replaces the client's, either way.
    std::optional<engine::HttpResponse> got;
    // One byte less than the 6291456-byte body: above the client's default limit, yet it must
    // still fail.
    http.get({server.url("/large"), 10, 6u * 1024 * 1024 - 1},
             [&](const engine::HttpResponse& r) { got = r; });
    // The hello body is exactly 17 bytes, so this small limit just lets it through.
    http.get({server.url("/hello"), 10, 17},
             [&](const engine::HttpResponse& r) { EXPECT_TRUE(r.ok()) << r.error; });
    // Waits for both requests through the in-flight count, for at least 10 seconds before giving
    // up.
    for (int i = 0; i < 10000 && http.inFlight() > 0; ++i) {
        http.poll();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->networkError);

    // Where only the headers matter, a body of any size is read and dropped.
    engine::HttpRequest headersOnly{server.url("/large"), 10};
    // The client still has its 1 MB default, so success here shows that a dropped body does not
    // count against the limit.
    headersOnly.keepBody = false;
    got.reset();
    http.get(headersOnly, [&](const engine::HttpResponse& r) { got = r; });
    for (int i = 0; i < 10000 && !got; ++i) {
        http.poll();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok()) << got->error;
    EXPECT_TRUE(got->body.empty());
    EXPECT_EQ(got->header("content-type"), "application/octet-stream");
}

TEST(CurlHttp, RequestsRunSideBySide) {
    LoopbackServer server;
    engine::CurlHttp http;
    // A slow request does not hold back the quick ones queued after it.
    bool slowDone = false;
    http.get({server.url("/slow"), 20}, [&](const engine::HttpResponse&) { slowDone = true; });
    int quick = 0;
    for (int i = 0; i < 8; ++i)
        http.get({server.url("/hello"), 10}, [&](const engine::HttpResponse& r) { quick += r.ok() ? 1 : 0; });
    // One slow and eight quick requests, counted before the first poll.
    EXPECT_EQ(http.inFlight(), 9u);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (quick < 8 && std::chrono::steady_clock::now() < deadline) {
        http.poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(quick, 8);
    // The slow handler is released only by the server's destructor or after 20 seconds, so it must
    // still be pending.
    EXPECT_FALSE(slowDone);
    EXPECT_EQ(http.inFlight(), 1u);
}

TEST(CurlHttp, AHeldClientQueuesRequestsUntilStarted) {
    LoopbackServer server;
    engine::CurlHttp::Options held;
    held.held = true;
    {
        // Held: nothing reaches the server and no callback runs, however long the game polls.
        engine::CurlHttp http(held);
        int answered = 0;
        for (int i = 0; i < 3; ++i)
            http.get({server.url("/hello"), 10},
                     [&](const engine::HttpResponse& r) { answered += r.ok() ? 1 : 0; });
        for (int i = 0; i < 100; ++i) {
            http.poll();
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_EQ(server.helloHits.load(), 0);
        EXPECT_EQ(answered, 0);
        EXPECT_EQ(http.inFlight(), 3u);
        // Started: the queued requests run, and later ones as usual.
        http.start();
        auto r = fetch(http, server.url("/hello"));
        EXPECT_TRUE(r.ok()) << r.error;
        // fetch() waits only for its own request, so the three queued earlier may still need
        // polling.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (answered < 3 && std::chrono::steady_clock::now() < deadline) {
            http.poll();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(answered, 3);
        // Three queued requests plus the one from fetch().
        EXPECT_EQ(server.helloHits.load(), 4);
    }
    // A client destroyed while still held ends at once and runs no callback.
    bool called = false;
    {
        engine::CurlHttp http(held);
        http.get({server.url("/hello"), 10}, [&](const engine::HttpResponse&) { called = true; });
    }
    EXPECT_FALSE(called);
    // Still 4, so the request queued on the held client never reached the server.
    EXPECT_EQ(server.helloHits.load(), 4);
}

TEST(CurlHttp, ShutdownAbandonsRunningRequestsWithoutCallbacks) {
    LoopbackServer server;
    // Declared outside the block because the callbacks refer to it for as long as the client
    // lives.
    bool called = false;
    {
        engine::CurlHttp http;
        http.get({server.url("/slow"), 20}, [&](const engine::HttpResponse&) { called = true; });
        http.get({server.url("/hello"), 20}, [&](const engine::HttpResponse&) { called = true; });
        // The quick request may well finish in this time, but nobody polls, so its answer must be
        // dropped along with the slow one.
        std::this_thread::sleep_for(50ms);  // let the worker start both (real network time)
    }
    EXPECT_FALSE(called);
}

}  // namespace
