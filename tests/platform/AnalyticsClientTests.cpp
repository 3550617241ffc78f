// The analytics client against a real Measurement Protocol endpoint on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "engine/CurlHttp.h"
#include "engine/Log.h"
#include "platform/StandInWorld.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// A real HTTP server on a loopback port the system picks, run on its own thread. Requests are
// handled on the library's threads while the test runs on its own, so hits is filled and counted
// under the mutex.
class CollectServer {
public:
    CollectServer() {
        // The hit is stored before the response goes out, so a request the client has seen
        // answered is already counted.
        server.Get("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            std::map<std::string, std::string> params;
            // The library has already percent-decoded the values, so cd reads "/Button/water"
            // here. A parameter sent twice would keep its last value.
            for (const auto& [k, v] : req.params) params[k] = v;
            std::lock_guard lock(mutex);
            hits.push_back(std::move(params));
            res.status = 200;
        });
        // Binding comes before the thread starts, so port is settled and endpoint() can be used as
        // soon as the constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        // The wait after this keeps the constructor from returning until the server is running, so
        // neither a request nor the destructor's stop() can come too early.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~CollectServer() {
        // stop() makes listen_after_bind() return, which lets the join finish. The join has to
        // come before the members go: destroying a joinable std::thread ends the program.
        server.stop();
        thread.join();
    }
    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port) + "/collect"; }
    size_t count() {
        std::lock_guard lock(mutex);
        return hits.size();
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::vector<std::map<std::string, std::string>> hits;
};

// Steps frames until the web client has nothing in flight (real network time, not game time).
void drain(StandInWorld& w, engine::Http& http) {
    // The limit is ten seconds of real time. Running out of it is not reported here; the hit count
    // the caller checks next shows it.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
        w.step();
        std::this_thread::sleep_for(2ms);
    } while (http.inFlight() > 0 && std::chrono::steady_clock::now() < deadline);
    w.step();
}

}  // namespace

TEST(AnalyticsClient, EachReportedScreenIsThreeHitsWithAKeptClientId) {
    // The server, the web client and the folder are declared ahead of the worlds, so they outlive
    // both of them.
    engine::ScopedLogSilencer quiet;
    CollectServer server;
    engine::CurlHttp http;
    TempDir folder("analytics");
    auto dir = folder.dir();
    std::string firstId;
    {
        StandInWorld w(json{{"analytics", {{"endpoint", server.endpoint()}}}}, dir, 540, 960, &http);
        engine::WorldScope running{*w.world};
        auto client = platform::AnalyticsClient::create("UA-123-4", "Hoglet", "1.4");
        client->sessionStart();
        client->appView("/Button/water");
        client->sessionEnd();
        drain(w, http);
        ASSERT_EQ(server.count(), 3u);
        // hits is read without the lock from here on: drain has returned, three hits were counted
        // and the client sends nothing more.
        for (const auto& hit : server.hits) {
            EXPECT_EQ(hit.at("v"), "1");
            EXPECT_EQ(hit.at("tid"), "UA-123-4");
            EXPECT_EQ(hit.at("t"), "screenview");
            EXPECT_EQ(hit.at("an"), "Hoglet");
            EXPECT_EQ(hit.at("av"), "1.4");
            EXPECT_EQ(hit.at("cid"), client->clientId());
        }
        // The web client runs requests side by side, so the server may see them in any order; the
        // order they were sent in is the record's.
        std::multiset<std::string> kinds;
        // A hit with sc is named by it, one without by its screen. The multiset ignores arrival
        // order but keeps duplicates, so two "start" hits would not pass for one.
        for (const auto& hit : server.hits)
            kinds.insert(hit.count("sc") ? hit.at("sc") : "view:" + hit.at("cd"));
        EXPECT_EQ(kinds, (std::multiset<std::string>{"start", "view:/Button/water", "end"}));
        const auto& sent = w.standIns->analytics().hits;
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_NE(sent[0].find("&sc=start"), std::string::npos);
        // The record holds the query as it was sent, still percent-encoded with lower-case hex,
        // where the server's copy above is decoded.
        EXPECT_NE(sent[1].find("&cd=%2fButton%2fwater"), std::string::npos);
        EXPECT_NE(sent[2].find("&sc=end"), std::string::npos);
        EXPECT_EQ(w.standIns->analytics().screens, (std::vector<std::string>{"/Button/water"}));
        firstId = client->clientId();
        EXPECT_EQ(firstId.size(), 36u);
        // A UUID is written 8-4-4-4-12, so index 14 (8 + 1 + 4 + 1) is the first digit of the
        // third group, which holds the version.
        EXPECT_EQ(firstId[14], '4') << "a random (version 4) UUID";
    }
    // A second world on the same folder, after the first is gone, so the id can come only from
    // what was stored there.
    StandInWorld w(json{{"analytics", {{"endpoint", server.endpoint()}}}}, dir, 540, 960, &http);
    engine::WorldScope running{*w.world};
    auto client = platform::AnalyticsClient::create("UA-123-4", "Hoglet", "1.4");
    EXPECT_EQ(client->clientId(), firstId) << "the client id is kept in the data folder";
}

TEST(AnalyticsClient, WithoutATrackingIdNothingIsSent) {
    engine::ScopedLogSilencer quiet;
    CollectServer server;
    engine::CurlHttp http;
    StandInWorld w(json{{"analytics", {{"endpoint", server.endpoint()}}}}, std::nullopt, 540, 960, &http);
    engine::WorldScope running{*w.world};
    auto client = platform::AnalyticsClient::create("", "Hoglet", "1.4");
    client->sessionStart();
    client->appView("/Boot/Day1");
    client->sessionEnd();
    // Checked before any frame is stepped, then again by the server's count after drain, which
    // gives a request begun in a later frame time to arrive.
    EXPECT_EQ(http.inFlight(), 0u);
    drain(w, http);
    EXPECT_EQ(server.count(), 0u);
    EXPECT_TRUE(w.standIns->analytics().hits.empty());
    EXPECT_EQ(w.standIns->analytics().screens, (std::vector<std::string>{"/Boot/Day1"}))
        << "still recorded for the dump";
    // The world has a fresh folder of its own, so a file here could only come from this run:
    // without a tracking id no client id is stored either.
    EXPECT_FALSE(std::filesystem::exists(w.dataDir / "analytics-client-id"));
}
