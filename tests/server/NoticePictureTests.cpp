// The notices' pictures handed on from the server's own address (/noticePicture): fetched from the
// site the operator named, within the game's picture limits, kept a while, and only ever for the
// notices in the store. "Another site" is a second HTTP server on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ServerTestSupport.h"
#include "server/NoticePictures.h"
#include "server/ServerLog.h"

using servertest::InProcessServer;
using servertest::kAppQuery;
using namespace std::chrono_literals;

namespace {

// Only the eight-byte signature is genuine PNG; the rest is filler, 108 bytes in all. The tests
// expect it to be handed on unchanged, so a picture is judged by its leading bytes and not by
// decoding it.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'p');
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'j');

// The picture host: a few pictures, and answers that are no picture.
struct OtherSite {
    // The port is bound before the thread starts, so `port` is set by the time url() is first
    // used. Waiting for is_running() keeps a quick destructor from calling stop() before there is
    // a loop to stop, which would leave join() waiting.
    OtherSite() {
        auto serve = [this](const std::string& body, const char* type) {
            // The handler outlives the call to serve(), and `body` may refer to a temporary, so
            // the lambda keeps its own copy. `type` is captured as a pointer, which is enough for
            // string literals.
            return [this, body, type](const httplib::Request&, httplib::Response& res) {
                ++hits;
                res.set_content(body, type);
            };
        };
        server.Get("/pet.png", serve(kPng, "image/png"));
        server.Get("/pet.jpg", serve(kJpeg, "application/octet-stream"));  // the bytes decide, not the type
        server.Get("/page.html", serve("<!doctype html><p>not a picture", "image/png"));
        // The signature is valid and 8 MiB of filler follows, 8,388,716 bytes together, so the
        // size alone is the reason to refuse it.
        server.Get("/huge.png", serve(kPng + std::string(8 * 1024 * 1024, 'x'), "image/png"));
        // The target is a good picture, so the 502 expected for this address shows that the
        // redirect is not followed.
        server.Get("/moved.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_redirect("/pet.png");
        });
        server.Get("/gone.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.status = 404;
        });
        // The 300 ms hold the first fetch open long enough for the other players' calls to arrive
        // while it is still running.
        server.Get("/slow.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            std::this_thread::sleep_for(300ms);
            res.set_content(kPng, "image/png");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    // stop() makes listen_after_bind() return. The join must follow it, since destroying a thread
    // that is still joinable ends the process.
    ~OtherSite() {
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    // Atomic because the handlers count on the HTTP server's threads while a test reads it from
    // its own.
    std::atomic<int> hits{0};
};

class NoticePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        server::ServerLog::setEnabled(false);
        server_ = std::make_unique<InProcessServer>(server::Config{}, dir_.file("server.db"));
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
        // `path + 1` skips the slash, so "/pet.png" becomes the notice id "pet.png", while the
        // picture address keeps the whole path.
        for (const char* path :
             {"/pet.png", "/pet.jpg", "/page.html", "/huge.png", "/moved.png", "/gone.png"})
            server_->notices().add({"hoglet", "en", path + 1, "a notice", "", site_.url(path)});
        server_->notices().add({"hoglet", "en", "text-only", "no picture", "", ""});
        // The notice does name a picture, so this is expected to end as a failed fetch (502) and
        // not as a notice without one (404).
        server_->notices().add({"hoglet", "en", "elsewhere", "a local address", "", "file:///etc/passwd"});
    }
    // The switch is static and shared by the whole process, so it is turned back on for the tests
    // that follow.
    void TearDown() override { server::ServerLog::setEnabled(true); }

    // The request names a notice by language and id and never carries the picture's address; the
    // server has to find that among its notices.
    httplib::Result picture(const std::string& id, const std::string& lang = "en") {
        auto res = client_->Get(("/noticePicture?" + kAppQuery + "&lang=" + lang + "&id=" + id).c_str());
        EXPECT_TRUE(res) << id;
        return res;
    }

    // Members are destroyed in reverse order: the client and the server go before the site they
    // may still be fetching from, and the directory holding the database goes last.
    servertest::TempDir dir_{"notice-pictures"};
    OtherSite site_;
    std::unique_ptr<InProcessServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace

TEST_F(NoticePictureTest, APictureOfAnotherSiteComesFromTheServersOwnAddress) {
    auto png = picture("pet.png");
    ASSERT_EQ(png->status, 200);
    EXPECT_EQ(png->body, kPng);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(png->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_NE(png->get_header_value("Cache-Control").find("max-age"), std::string::npos);
    auto jpeg = picture("pet.jpg");
    ASSERT_EQ(jpeg->status, 200);
    EXPECT_EQ(jpeg->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(jpeg->body, kJpeg);

    // Fetched once, then kept.
    int before = site_.hits;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(picture("pet.png")->body, kPng);
    EXPECT_EQ(site_.hits, before);
}

TEST_F(NoticePictureTest, WhatIsNoPictureWithinTheGamesLimitsIsRefused) {
    struct Case {
        const char* id;
        int status;
    };
    // 404 stands for no such notice or a notice without a picture; 502 for a notice whose picture
    // could not be fetched or was not acceptable.
    for (const Case& c :
         {Case{"page.html", 502}, Case{"huge.png", 502}, Case{"moved.png", 502}, Case{"gone.png", 502},
          Case{"elsewhere", 502}, Case{"text-only", 404}, Case{"no-such-notice", 404}}) {
        auto res = picture(c.id);
        EXPECT_EQ(res->status, c.status) << c.id;
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << c.id;
        // This phrase is part of the body of /page.html, so finding it would mean that the refused
        // page was passed on to the player.
        EXPECT_EQ(res->body.find("not a picture"), std::string::npos) << c.id;
    }
    // Another language's notices, a missing id, another app: nothing.
    EXPECT_EQ(picture("pet.png", "ja")->status, 404);
    auto noId = client_->Get(("/noticePicture?" + kAppQuery + "&lang=en").c_str());
    EXPECT_EQ(noId->status, 400);
    EXPECT_EQ(
        client_->Get("/noticePicture?appid=nobody&osname=android&version=1.4&lang=en&id=pet.png")->status,
        400);
    // A failure is kept too: the host is not asked again at once.
    int before = site_.hits;
    // The loop above has already asked for gone.png once, so its failure is on record before
    // `before` is read.
    EXPECT_EQ(picture("gone.png")->status, 502);
    EXPECT_EQ(site_.hits, before);
}

TEST_F(NoticePictureTest, PlayersArrivingTogetherCostTheHostOneFetch) {
    // A separate object with its own store of pictures, so fetches() starts at zero and the
    // fixture's server plays no part in the counts.
    server::NoticePictures pictures;
    std::vector<std::thread> players;
    std::atomic<int> got{0};
    for (int i = 0; i < 6; ++i)
        players.emplace_back([&] {
            std::string error;
            auto p = pictures.get(site_.url("/slow.png"), error);
            if (p && p->bytes == kPng) ++got;
        });
    for (auto& t : players) t.join();
    EXPECT_EQ(got, 6);
    EXPECT_EQ(pictures.fetches(), 1);
    EXPECT_EQ(site_.hits, 1);

    // Kept for a while, then fetched anew; the oldest address goes when too many are kept.
    server::NoticePictures::Options brief;
    brief.keep = 0s;
    brief.maxEntries = 2;
    server::NoticePictures shortLived(brief);
    std::string error;
    // With a keep time of zero the second /pet.png is fetched again, giving four fetches where a
    // lasting entry would give three. Three different addresses against room for two also make an
    // older entry give way.
    for (const char* path : {"/pet.png", "/pet.png", "/pet.jpg", "/slow.png"})
        EXPECT_TRUE(shortLived.get(site_.url(path), error)) << path << ": " << error;
    EXPECT_EQ(shortLived.fetches(), 4);
}
