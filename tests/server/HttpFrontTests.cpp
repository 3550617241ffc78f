// The server's HTTP front spoken to over raw loopback sockets: what a careless or hostile client can
// send that a client library would not (HEAD and Range on the restore, slow and pipelined requests,
// bodies on GET, floods of uploads, forged X-Forwarded-For), and the operator's /healthz and /metrics.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "ServerTestSupport.h"
#include "server/AddressRange.h"
#include "server/HttpFront.h"
#include "server/ServerLog.h"

using nlohmann::json;
using servertest::InProcessServer;
using servertest::kAppQuery;
using servertest::RawConnection;
using namespace std::chrono_literals;

namespace {

std::string get(const std::string& target, const std::string& extraHeaders = "",
                const std::string& method = "GET") {
    return method + " " + target + " HTTP/1.1\r\nHost: hoglet\r\n" + extraHeaders + "\r\n";
}

class HttpFrontTest : public ::testing::Test {
protected:
    void SetUp() override { server::ServerLog::setEnabled(false); }
    void TearDown() override { server::ServerLog::setEnabled(true); }

    void start(const server::Config& config) {
        server_ = std::make_unique<InProcessServer>(config, dir_.file("server.db"));
    }

    static server::Config baseConfig() {
        server::Config config;
        config.codeLifetimeSeconds = 3600;
        return config;
    }

    // One request on a fresh connection from source; the answer (status 0 when none came).
    RawConnection::Answer ask(const std::string& request, const std::string& source = "",
                              bool headOnly = false) {
        RawConnection c(server_->port(), source);
        EXPECT_TRUE(c.connected()) << source;
        c.send(request);
        return c.read(5s, headOnly).value_or(RawConnection::Answer{});
    }

    std::string upload(const std::string& source = "") {
        auto answer = ask(
            get("/dataTransfer_add?" + kAppQuery + "&name=pet&date_text=-8585977412345678901&user_id=0a1b2"),
            source);
        EXPECT_EQ(answer.status, 200) << answer.body;
        json body = json::parse(answer.body, nullptr, false);
        return body.is_object() && body.contains("code") ? body["code"].get<std::string>() : "";
    }

    std::string restoreTarget(const std::string& code) {
        return "/dataTransfer_get?" + kAppQuery + "&code=" + code;
    }

    servertest::TempDir dir_;
    std::unique_ptr<InProcessServer> server_;
};

TEST_F(HttpFrontTest, OnlyAPlainGetRedeemsACodeOrStoresAnUpload) {
    start(baseConfig());
    std::string code = upload();
    // HEAD would run the restore and throw the save away with the body it does not send.
    auto head = ask(get(restoreTarget(code), "", "HEAD"), "", true);
    EXPECT_EQ(head.status, 405);
    EXPECT_EQ(head.header("Allow"), "GET");
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
        EXPECT_EQ(ask(get(restoreTarget(code), "Content-Length: 0\r\n", method)).status, 405) << method;
    }
    auto headUpload =
        ask(get("/dataTransfer_add?" + kAppQuery + "&name=p&date_text=-8585977412345678901&user_id=0a1b2", "",
                "HEAD"),
            "", true);
    EXPECT_EQ(headUpload.status, 405);
    EXPECT_EQ(server_->transferRows(), 1);

    // A Range header gets the whole save, not a piece of it (or a 416) with the code spent.
    EXPECT_EQ(ask(get(restoreTarget(code))).status, 200);
    for (const char* range : {"bytes=0-3", "bytes=1000-2000", "bytes=-5"}) {
        std::string ranged = upload();
        auto answer = ask(get(restoreTarget(ranged), std::string("Range: ") + range + "\r\n"));
        EXPECT_EQ(answer.status, 200) << range;
        EXPECT_EQ(json::parse(answer.body, nullptr, false),
                  (json{{"date_text", "-8585977412345678901"}, {"name", "pet"}}))
            << range;
        EXPECT_EQ(ask(get(restoreTarget(ranged))).status, 410) << range;
    }

    // HEAD on an endpoint that changes nothing answers like GET, without the body.
    auto time = ask(get("/getTime", "", "HEAD"), "", true);
    EXPECT_EQ(time.status, 200);
    EXPECT_FALSE(time.header("Date").empty());
    EXPECT_GT(std::stoi(time.header("Content-Length")), 0);
}

TEST_F(HttpFrontTest, SlowClientsDoNotHoldUpOthers) {
    server::Config config = baseConfig();
    config.threads = 4;
    start(config);
    // 200 clients from 20 addresses, each sending its request head one byte at a time, never finishing
    // within the test. A worker per connection would be gone after the first few.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(
            std::make_unique<RawConnection>(server_->port(), "127.0.1." + std::to_string(1 + i / 10)));
        ASSERT_TRUE(slow.back()->connected());
    }
    const std::string head = get("/getTime");
    for (size_t byte = 0; byte < 3; ++byte) {
        for (auto& c : slow) c->send(head.substr(byte, 1));
        auto start = std::chrono::steady_clock::now();
        auto answer = ask(get("/getTime"));
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(answer.status, 200);
        EXPECT_LT(took, 100ms) << std::chrono::duration<double, std::milli>(took).count() << " ms";
        std::this_thread::sleep_for(300ms);
    }
    // The slow ones are still open, waiting for the rest of their requests.
    EXPECT_FALSE(slow.front()->closedWithin(10ms));
}

TEST_F(HttpFrontTest, ARequestMustArriveWholeWithinItsDeadlineAndConnectionsPerAddressAreCapped) {
    server::Config config = baseConfig();
    config.requestTimeoutSeconds = 1;
    config.maxConnectionsPerAddress = 4;
    start(config);
    // Dripping a byte every 300 ms keeps each read under any per-read time-out, but not the request
    // under its deadline.
    RawConnection drip(server_->port(), "127.0.2.1");
    const std::string head = get("/getTime");
    auto start = std::chrono::steady_clock::now();
    std::optional<RawConnection::Answer> answer;
    for (size_t i = 0; i < head.size() - 1 && std::chrono::steady_clock::now() - start < 3s; ++i) {
        if (!drip.send(head.substr(i, 1))) break;
        if ((answer = drip.read(300ms))) break;
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 408);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    EXPECT_TRUE(drip.closedWithin(3s));

    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<RawConnection>(server_->port(), "127.0.2.2"));
    std::this_thread::sleep_for(50ms);
    auto refused = ask(get("/getTime"), "127.0.2.2");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(ask(get("/getTime"), "127.0.2.3").status, 200);  // another address is not affected
    held.pop_back();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ask(get("/getTime"), "127.0.2.2").status, 200);  // a freed place can be taken again
}

TEST_F(HttpFrontTest, PipelinedRequestsAreAnsweredInOrderAndABodyIsRefused) {
    start(baseConfig());
    std::string code = upload();
    RawConnection c(server_->port());
    ASSERT_TRUE(c.send(get("/adType_index?" + kAppQuery) + get("/nowhere") +
                       get(restoreTarget("2345-6789-ABCD")) + get("/getTime")));
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) {
        auto answer = c.read();
        ASSERT_TRUE(answer) << i;
        statuses.push_back(answer->status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 404, 404, 200}));

    // A body on GET is refused, and what it carries is not read as the next request: the restore
    // hidden in it must not run.
    std::string hidden = get(restoreTarget(code));
    RawConnection body(server_->port());
    ASSERT_TRUE(
        body.send(get("/getTime", "Content-Length: " + std::to_string(hidden.size()) + "\r\n") + hidden));
    auto refused = body.read();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
    EXPECT_EQ(refused->header("Connection"), "close");
    EXPECT_FALSE(body.read(500ms));
    for (const std::string& framing :
         {std::string("Transfer-Encoding: chunked\r\n"), std::string("Content-Length: 1\r\n")}) {
        EXPECT_EQ(ask(get("/getTime", framing)).status, 413) << framing;
    }
    EXPECT_EQ(ask(get(restoreTarget(code))).status, 200);

    // Malformed heads get an answer and a closed connection, never a guess.
    struct Case {
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"GET /getTime HTTP/1.1\r\nHost : x\r\n\r\n", 400},
        {"GET /getTime HTTP/1.1\r\nX: a\r\n folded\r\n\r\n", 400},
        {"GET /getTime HTTP/2.0\r\n\r\n", 505},
        {"GET getTime HTTP/1.1\r\n\r\n", 400},
        {"GET /getTime HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: x\r\n\r\n", 400},
        {"GET /get Time HTTP/1.1\r\n\r\n", 400},
    };
    for (const auto& k : cases) {
        RawConnection bad(server_->port());
        bad.send(k.request);
        auto answer = bad.read();
        ASSERT_TRUE(answer) << k.request;
        EXPECT_EQ(answer->status, k.status) << k.request;
        EXPECT_TRUE(bad.closedWithin(3s)) << k.request;
    }
}

TEST_F(HttpFrontTest, UploadsAreThrottledPerClientAndTheStoreIsCapped) {
    server::Config config = baseConfig();
    config.uploadMaxPerWindow = 3;
    config.uploadWindowSeconds = 600;
    start(config);
    for (int i = 0; i < 3; ++i) upload("127.0.3.1");
    auto blocked =
        ask(get("/dataTransfer_add?" + kAppQuery + "&name=pet&date_text=-8585977412345678901&user_id=0a1b2"),
            "127.0.3.1");
    EXPECT_EQ(blocked.status, 429);
    EXPECT_EQ(blocked.header("Retry-After"), "600");
    EXPECT_EQ(json::parse(blocked.body).at("error"), "too many uploads; try again later");
    upload("127.0.3.2");  // another address has its own allowance
    EXPECT_EQ(server_->transferRows(), 4);
    server_->clock().advance(600);
    upload("127.0.3.1");
}

TEST_F(HttpFrontTest, StoredSavesAreCappedAndARestoreFreesAPlace) {
    server::Config config = baseConfig();
    config.maxStoredSaves = 3;
    start(config);
    std::vector<std::string> codes;
    for (int i = 0; i < 3; ++i) codes.push_back(upload());
    auto full =
        ask(get("/dataTransfer_add?" + kAppQuery + "&name=pet&date_text=-8585977412345678901&user_id=0a1b2"));
    EXPECT_EQ(full.status, 507);
    EXPECT_EQ(server_->transferRows(), 3);
    EXPECT_EQ(ask(get(restoreTarget(codes[0]))).status, 200);
    upload();
    EXPECT_EQ(
        ask(get("/dataTransfer_add?" + kAppQuery + "&name=pet&date_text=-8585977412345678901&user_id=0a1b2"))
            .status,
        507);
}

TEST_F(HttpFrontTest, ForwardedForCountsOnlyFromTrustedProxies) {
    server::Config config = baseConfig();
    config.throttleMaxFailures = 2;
    config.trustedProxies = {"127.0.4.0/24"};
    start(config);
    auto guess = [&](const std::string& source, const std::string& forwarded) {
        return ask(get(restoreTarget("2345-6789-ABCD"),
                       forwarded.empty() ? "" : "X-Forwarded-For: " + forwarded + "\r\n"),
                   source)
            .status;
    };
    // From an untrusted peer the header is ignored: a new forged address each time does not help.
    EXPECT_EQ(guess("127.0.5.1", "198.51.100.1"), 404);
    EXPECT_EQ(guess("127.0.5.1", "198.51.100.2"), 404);
    EXPECT_EQ(guess("127.0.5.1", "198.51.100.3"), 429);
    // Through the proxy each player has a count of their own: the right-most address that is not a
    // proxy, whatever the player wrote to the left of it.
    EXPECT_EQ(guess("127.0.4.1", "203.0.113.9, 198.51.100.7"), 404);
    EXPECT_EQ(guess("127.0.4.1", "10.9.9.9, 198.51.100.7, 127.0.4.2"), 404);
    EXPECT_EQ(guess("127.0.4.1", "198.51.100.7"), 429);
    EXPECT_EQ(guess("127.0.4.1", "198.51.100.8"), 404);
    EXPECT_EQ(guess("127.0.4.1", ""), 404);  // the proxy's own count
}

TEST(ForwardedClientTest, RightMostUntrustedHop) {
    std::vector<server::AddressRange> trusted = {*server::AddressRange::parse("10.0.0.0/8"),
                                                 *server::AddressRange::parse("2001:db8::/32")};
    struct Case {
        std::string peer;
        std::vector<std::string> header;
        std::string client;
    };
    const std::vector<Case> cases = {
        {"192.0.2.1", {"198.51.100.1"}, "192.0.2.1"},                   // untrusted peer: header ignored
        {"10.1.2.3", {}, "10.1.2.3"},                                   // a proxy without the header
        {"10.1.2.3", {"198.51.100.1, 10.0.0.2"}, "198.51.100.1"},       // through two proxies
        {"10.1.2.3", {"1.1.1.1", "198.51.100.1"}, "198.51.100.1"},      // two header lines, in order
        {"10.1.2.3", {"garbage, 10.0.0.9"}, "10.0.0.9"},                // a malformed hop ends the walk
        {"10.1.2.3", {"[2001:db8::5], 2001:DB8:0::6"}, "2001:db8::5"},  // all proxies: the left-most
        {"2001:db8::1", {"::ffff:198.51.100.4"}, "198.51.100.4"},
        {"10.1.2.3", {" 198.51.100.1 ,"}, "198.51.100.1"},
        // Some proxies write the port the client came from.
        {"10.1.2.3", {"198.51.100.1:5678"}, "198.51.100.1"},
        {"10.1.2.3", {"[2001:db9::1]:443, 10.0.0.2:80"}, "2001:db9::1"},
        {"10.1.2.3", {"[2001:db9::1]"}, "2001:db9::1"},
        {"10.1.2.3", {"2001:db9::1"}, "2001:db9::1"},
        {"10.1.2.3", {"198.51.100.1:99999999"}, "10.1.2.3"},  // no port: malformed, the walk ends
    };
    for (const auto& c : cases) {
        EXPECT_EQ(server::forwardedClient(c.peer, c.header, trusted), c.client) << c.peer;
    }
    for (const char* bad : {"10.0.0.0/33", "10.0.0/8", "::1/129", "x", "10.0.0.1/", ""}) {
        EXPECT_FALSE(server::AddressRange::parse(bad)) << bad;
    }
    // One subscriber has a whole IPv6 /64: the throttles and the cap count it as one client.
    EXPECT_EQ(server::clientKey("2001:db8:1:2:aaaa:bbbb:cccc:dddd"), "2001:db8:1:2::/64");
    EXPECT_EQ(server::clientKey("2001:db8:1:2::1"), server::clientKey("2001:db8:1:2:ffff::9"));
    EXPECT_NE(server::clientKey("2001:db8:1:2::1"), server::clientKey("2001:db8:1:3::1"));
    EXPECT_EQ(server::clientKey("198.51.100.7"), "198.51.100.7");
}

TEST_F(HttpFrontTest, AnIpv6ClientIsThrottledByItsSlash64) {
    server::Config config = baseConfig();
    config.throttleMaxFailures = 2;
    config.trustedProxies = {"127.0.0.1"};
    start(config);
    auto guess = [&](const std::string& client) {
        return ask(get(restoreTarget("2345-6789-ABCD"), "X-Forwarded-For: " + client + "\r\n")).status;
    };
    EXPECT_EQ(guess("2001:db8:7:1::1"), 404);
    EXPECT_EQ(guess("2001:db8:7:1:ffff:1:2:3"), 404);  // another address of the same line
    EXPECT_EQ(guess("[2001:db8:7:1::99]:51000"), 429);
    EXPECT_EQ(guess("2001:db8:7:2::1"), 404);  // the next /64 is someone else
    // The proxy's own request id is kept (nginx's $request_id), so both logs name the same request.
    auto tagged = ask(get("/getTime", "X-Request-Id: 7f3a9c0e12ab44d0\r\n"));
    EXPECT_EQ(tagged.header("X-Request-Id"), "7f3a9c0e12ab44d0");
    auto odd = ask(get("/getTime", "X-Request-Id: has space\r\n"));
    EXPECT_NE(odd.header("X-Request-Id"), "has space");
}

TEST(HttpFrontCapTest, TheConnectionCapCountsByTheClientsKey) {
    // The front alone, with a key that makes 127.0.8.x one client, as the server's makes an IPv6 /64
    // one (the loopback has only one IPv6 address to connect from).
    server::HttpFront::Options options;
    options.maxConnectionsPerAddress = 2;
    server::HttpFront::Callbacks callbacks;
    callbacks.handle = [](server::HttpRequest&, server::HttpResponse& res) {
        res.setContent("ok", "text/plain");
    };
    callbacks.refuse = [](server::HttpRequest&, server::HttpResponse& res, int, const std::string& message) {
        res.setContent(message, "text/plain");
    };
    callbacks.quick = [](const server::HttpRequest&) { return true; };
    callbacks.addressKey = [](const std::string& peer) {
        return peer.rfind("127.0.8.", 0) == 0 ? std::string("127.0.8.0/24") : peer;
    };
    server::HttpFront front(options, callbacks);
    int port = front.listen("127.0.0.1", 0);
    std::thread serving([&] { front.run(); });
    {
        RawConnection a(port, "127.0.8.1"), b(port, "127.0.8.2");
        for (auto* c : {&a, &b}) {
            c->send(get("/x"));
            ASSERT_EQ(c->read().value_or(RawConnection::Answer{}).status, 200);
        }
        RawConnection third(port, "127.0.8.3");
        third.send(get("/x"));
        auto refused = third.read().value_or(RawConnection::Answer{});
        EXPECT_EQ(refused.status, 429);
        EXPECT_EQ(refused.body, "too many connections");
        EXPECT_TRUE(third.closedWithin(2s));
        RawConnection other(port, "127.0.9.1");  // another client
        other.send(get("/x"));
        EXPECT_EQ(other.read().value_or(RawConnection::Answer{}).status, 200);
    }
    front.stop();
    serving.join();
}

TEST_F(HttpFrontTest, HostAbsoluteFormAndKeepAliveFollowHttp11) {
    start(baseConfig());
    struct Case {
        std::string request;
        int status;
        bool staysOpen;
    };
    const std::vector<Case> cases = {
        {"GET /getTime HTTP/1.1\r\n\r\n", 400, false},                              // no Host
        {"GET /getTime HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400, false},        // two
        {"GET /getTime HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n", 400, false},        // two, in 1.0 too
        {"GET http://hoglet/getTime HTTP/1.1\r\nHost: hoglet\r\n\r\n", 200, true},  // absolute form
        {"GET HTTP://hoglet:8787/adType_index?" + kAppQuery + " HTTP/1.1\r\nHost: x\r\n\r\n", 200, true},
        {"GET /getTime HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", 200, false},
        {"GET /getTime HTTP/1.0\r\n\r\n", 200, false},  // 1.0: one answer, then closed
        {"GET /getTime HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200, true},
        {"GET ftp://hoglet/getTime HTTP/1.1\r\nHost: hoglet\r\n\r\n", 400, false},
    };
    for (const auto& k : cases) {
        RawConnection c(server_->port());
        ASSERT_TRUE(c.send(k.request));
        auto answer = c.read();
        ASSERT_TRUE(answer) << k.request;
        EXPECT_EQ(answer->status, k.status) << k.request;
        if (!k.staysOpen) {
            EXPECT_EQ(answer->header("Connection"), "close") << k.request;
            EXPECT_TRUE(c.closedWithin(2s)) << k.request;
            continue;
        }
        // Still open: a second request on it is answered.
        ASSERT_TRUE(c.send(get("/getTime"))) << k.request;
        auto again = c.read();
        ASSERT_TRUE(again) << k.request;
        EXPECT_EQ(again->status, 200) << k.request;
    }
}

TEST_F(HttpFrontTest, OversizedRequestLinesAndHeadsAreRefusedAndClosed) {
    server::Config config = baseConfig();
    config.maxRequestBytes = 1024;
    start(config);
    servertest::TempDir logs;
    server::ServerLog::openFile(logs.file("access.log"));
    server::ServerLog::setEnabled(true);
    std::string many;
    for (int i = 0; i < 101; ++i) many += "X-" + std::to_string(i) + ": x\r\n";
    struct Case {
        std::string request;
        int status;
        bool ours;  // answered by the server (JSON) rather than by the HTTP library's own page
    };
    const std::vector<Case> cases = {
        {std::string(15000, 'G') + " /getTime HTTP/1.1\r\nHost: h\r\n\r\n", 414, true},
        {"GET /getTime?" + std::string(2000, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", 414, true},
        {"GET /getTime?" + std::string(60000, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", 414, false},
        {"GET /getTime HTTP/1.1\r\nHost: h\r\nX: " + std::string(2000, 'a') + "\r\n\r\n", 431, true},
        {"GET /getTime HTTP/1.1\r\nHost: h\r\n" + many + "\r\n", 431, true},
        {"GET /getTime HTTP/1.1\r\nHost: h\r\nX: " + std::string(60000, 'a') + "\r\n\r\n", 431, false},
    };
    for (const auto& k : cases) {
        RawConnection c(server_->port());
        c.send(k.request);
        auto answer = c.read();
        ASSERT_TRUE(answer) << k.request.substr(0, 60);
        EXPECT_EQ(answer->status, k.status) << k.request.substr(0, 60);
        EXPECT_EQ(answer->header("Content-Type") == "application/json", k.ours) << k.request.substr(0, 60);
        EXPECT_EQ(answer->header("Connection"), "close") << k.request.substr(0, 60);
        EXPECT_TRUE(c.closedWithin(2s)) << k.request.substr(0, 60);
    }
    // One access line each, with the status; none carries the client's bytes. The library's own
    // refusals are logged as the server sees their connections close, so possibly out of order and
    // a moment after the client went: the log is read until all six are in.
    std::vector<int> statuses;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    do {
        ASSERT_TRUE(server::ServerLog::flush(5s));
        statuses.clear();
        std::istringstream lines(servertest::readFile(logs.file("access.log")));
        for (std::string line; std::getline(lines, line);) {
            json entry = json::parse(line, nullptr, false);
            if (!entry.is_object() || entry.value("level", "") != "access") continue;
            statuses.push_back(entry.at("status"));
            EXPECT_LT(line.size(), 400u) << line.substr(0, 200);
            EXPECT_EQ(line.find("GGGG"), std::string::npos);
            EXPECT_EQ(line.find("aaaa"), std::string::npos);
        }
        if (statuses.size() >= cases.size()) break;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    server::ServerLog::setEnabled(false);
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{414, 414, 414, 431, 431, 431}));
}

TEST_F(HttpFrontTest, HealthAndMetrics) {
    server::Config config = baseConfig();
    config.maxStoredSaves = 500;
    start(config);
    EXPECT_EQ(ask(get("/healthz")).status, 200);
    ask(get("/getTime"));
    upload();
    ask(get(restoreTarget("2345-6789-ABCD")));
    // The connections of the requests before are closed by their clients; the server may take a
    // moment to see the last of them go.
    auto metrics = ask(get("/metrics"));
    for (int i = 0; i < 50 && metrics.body.find("hoglet_open_connections 1\n") == std::string::npos; ++i) {
        std::this_thread::sleep_for(20ms);
        metrics = ask(get("/metrics"));
    }
    ASSERT_EQ(metrics.status, 200);
    EXPECT_EQ(metrics.header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    for (const char* line :
         {"hoglet_requests_total{endpoint=\"/dataTransfer_add\",status=\"200\"} 1\n",
          "hoglet_requests_total{endpoint=\"/healthz\",status=\"200\"} 1\n",
          "hoglet_restores_total{outcome=\"unknown\"} 1\n", "hoglet_uploads_total{outcome=\"stored\"} 1\n",
          "hoglet_throttled_total{kind=\"restore\"} 0\n", "hoglet_open_connections 1\n",
          "hoglet_store_seconds_bucket{le=\"+Inf\"} ",
          // What operators expect besides: latency per route, the build, the process, the pool, the cap.
          "hoglet_request_seconds_bucket{endpoint=\"/getTime\",le=\"+Inf\"} 1\n",
          "hoglet_request_seconds_count{endpoint=\"/dataTransfer_add\"} 1\n", "hoglet_build_info{version=\"",
          "\nprocess_resident_memory_bytes ", "\nprocess_open_fds ", "\nprocess_max_fds ",
          "\nprocess_start_time_seconds 1", "\nprocess_cpu_seconds_total ",
          "\nhoglet_db_connections_in_use 0\n", "\nhoglet_stored_saves 1\n",
          "\nhoglet_stored_saves_limit 500\n", "\nhoglet_log_lines_dropped_total "}) {
        EXPECT_NE(metrics.body.find(line), std::string::npos) << line << metrics.body;
    }
    // Every answer has an id of its own, in a header (and the access line).
    auto first = ask(get("/getTime")), second = ask(get("/nowhere"));
    EXPECT_EQ(first.header("X-Request-Id").size(), 16u);
    EXPECT_NE(first.header("X-Request-Id"), second.header("X-Request-Id"));
    // The store stops answering: the health check says so.
    server_->database().withWriter(
        [](sqlite3* db) { sqlite3_exec(db, "DROP TABLE notices", nullptr, nullptr, nullptr); });
    auto sick = ask(get("/healthz"));
    EXPECT_EQ(sick.status, 503);
}

TEST_F(HttpFrontTest, MetricsCanHaveAnAddressOfTheirOwn) {
    server::Config config = baseConfig();
    config.metricsHost = "127.0.0.1";
    config.metricsPort = 0;
    start(config);
    EXPECT_EQ(ask(get("/metrics")).status, 404);  // not on the players' address
    EXPECT_EQ(ask(get("/healthz")).status, 404);
    RawConnection c(server_->metricsPort());
    c.send(get("/metrics") + get("/healthz") + get("/getTime"));
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) statuses.push_back(c.read().value_or(RawConnection::Answer{}).status);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 404}));
}

}  // namespace
