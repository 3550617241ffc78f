// Server notices against a real HTTP server on loopback: the request, picking and remembering the
// notice, the dialog's two layouts and its picture, the OK button's link, and the failure paths.
#include <gtest/gtest.h>

#include <optional>

#include "engine/Log.h"
#include "engine/NullServices.h"
#include "engine/Png.h"
#include "engine/Prefs.h"
#include "online/OnlineGame.h"
#include "online/ServerNotice.h"
#include "online/ServerNoticeDialog.h"
#include "support/TestPictures.h"

namespace {

// Notice requests add the language behind this as the last parameter.
const std::string kQuery = "?appid=hoglet&osname=android&version=1.4";

// Runs one check and answers what it called back.
std::optional<bool> check(OnlineGame& game) {
    // Stays empty if the callback never runs. An empty optional equals neither true nor false, so
    // every comparison in the tests also proves that the callback came.
    std::optional<bool> result;
    // The lambda writes to the local `result`, which is why the requests are waited for before
    // this function returns.
    ServerNotice::Instance()->CheckServerNotice([&](bool shown) { result = shown; });
    game.waitHttp();
    return result;
}

// A closed dialog can still be found in the world until it is destroyed, so those waiting for
// destruction are left out.
std::vector<ServerNoticeDialog*> dialogs(OnlineGame& game) {
    std::vector<ServerNoticeDialog*> open;
    for (auto* d : game.fx.world().findAll<ServerNoticeDialog>())
        if (!d->object().destroyPending()) open.push_back(d);
    return open;
}

TEST(ServerNotice, ShowsEachNoticeOnceInOrderStartingAtLaunch) {
    OnlineTestServer server;
    server.answer("/", 200, R"([{"id":"1","text":"a"},{"id":"2","text":"b"}])");
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    // The launch's check showed the first notice.
    EXPECT_EQ(server.targets("/"), std::vector<std::string>{"/" + kQuery + "&lang=en"});
    ASSERT_EQ(dialogs(game).size(), 1u);
    EXPECT_EQ(dialogs(game)[0]->data.id, "1");
    EXPECT_NE(game.panel("notice"), nullptr);
    EXPECT_EQ(game.fx.prefs().getInt("serverNoticeResult_1"), 1);
    game.click("notice", "close");

    EXPECT_EQ(check(game), true);
    ASSERT_EQ(dialogs(game).size(), 1u);
    EXPECT_EQ(dialogs(game)[0]->data.id, "2");
    game.click("notice", "close");

    EXPECT_EQ(check(game), false);
    EXPECT_TRUE(dialogs(game).empty());
    EXPECT_EQ(server.targets("/").size(), 3u);
}

TEST(ServerNotice, AsksInThePlayersLanguage) {
    OnlineTestServer server;
    server.answer("/", 200, "[]");
    FixtureOptions options = onlineOptions(server.base());
    options.language = "ja";
    OnlineGame game(std::move(options));
    engine::WorldScope running{game.fx.world()};
    EXPECT_EQ(server.targets("/"), std::vector<std::string>{"/" + kQuery + "&lang=ja"});
}

TEST(ServerNotice, SkipsNoticesWithoutIdAndCountsOnlyMarkerOne) {
    OnlineTestServer server;
    server.answer("/", 200, "[]");
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};

    server.answer("/", 200, R"([{"text":"no id"}])");
    EXPECT_EQ(check(game), false);
    EXPECT_TRUE(dialogs(game).empty());

    game.fx.prefs().setInt("serverNoticeResult_3", 2);
    game.fx.prefs().setInt("serverNoticeResult_4", 1);
    server.answer(
        "/", 200,
        R"([{"text":"no id"},{"id":"4","text":"seen"},{"id":3,"text":"number id"},{"id":"3","text":"c"}])");
    EXPECT_EQ(check(game), true);
    ASSERT_EQ(dialogs(game).size(), 1u);
    EXPECT_EQ(dialogs(game)[0]->data.text, "c");
    EXPECT_EQ(game.fx.prefs().getInt("serverNoticeResult_3"), 1);
}

TEST(ServerNotice, DialogLayoutsWithAndWithoutPicture) {
    OnlineTestServer server;
    std::vector<uint8_t> rgba(4 * 4 * 4, 200);
    std::vector<unsigned char> png = engine::encodePng(4, 4, rgba);
    server.answer("/pic.png", OnlineTestServer::Answer{.body = std::string(png.begin(), png.end()),
                                                       .contentType = "image/png"});
    server.answer("/", 200, "[]");
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    auto shown = [](engine::Component* c) { return c && c->object().activeSelf(); };

    server.answer("/", 200, R"([{"id":"a","text":"text only","image_url":""}])");
    ASSERT_EQ(check(game), true);
    ServerNoticeDialog* d = dialogs(game).at(0);
    ASSERT_TRUE(d->utScale);  // the card scales in
    EXPECT_TRUE(d->utScale->forward());
    EXPECT_TRUE(d->utScale->playing() || d->utScale->progress() == 1.0f);
    EXPECT_TRUE(shown(d->bodyTextOnly.get()));
    EXPECT_EQ(d->bodyTextOnly->text, "text only");
    EXPECT_FALSE(shown(d->bodyTextWithImage.get()));
    EXPECT_FALSE(shown(d->rawImage.get()));
    game.click("notice", "close");

    // No image_url at all: the picture layout, with nothing to load.
    server.answer("/", 200, R"([{"id":"b","text":"no address"}])");
    ASSERT_EQ(check(game), true);
    d = dialogs(game).at(0);
    EXPECT_TRUE(shown(d->bodyTextWithImage.get()));
    EXPECT_EQ(d->bodyTextWithImage->text, "no address");
    EXPECT_FALSE(shown(d->bodyTextOnly.get()));
    EXPECT_EQ(d->rawImage->texture, nullptr);
    game.click("notice", "close");

    server.answer("/", 200,
                  R"([{"id":"c","text":"with picture","image_url":")" + server.base() + R"(pic.png"}])");
    ASSERT_EQ(check(game), true);
    game.waitHttp();
    d = dialogs(game).at(0);
    EXPECT_TRUE(shown(d->rawImage.get()));
    ASSERT_NE(d->rawImage->texture, nullptr);
    EXPECT_EQ(*d->rawImage->texture, png);
    EXPECT_EQ(d->bodyTextWithImage->text, "with picture");
    game.click("notice", "close");

    // A picture that does not load leaves the text and an empty picture area.
    engine::ScopedLogSilencer quiet;
    server.answer("/", 200,
                  R"([{"id":"d","text":"broken","image_url":")" + server.base() + R"(missing.png"}])");
    ASSERT_EQ(check(game), true);
    game.waitHttp();
    d = dialogs(game).at(0);
    EXPECT_EQ(d->rawImage->texture, nullptr);
    EXPECT_EQ(d->bodyTextWithImage->text, "broken");
}

// A picture counts only when all of it decodes: a server (or whatever answers in its place) may send
// status 200, the right type and a length that matches what it sends, and still send half a picture.
TEST(ServerNotice, APictureCutShortOrDamagedIsLeftOutAndTheTextStays) {
    engine::ScopedLogSilencer quiet;
    OnlineTestServer server;
    server.answer("/", 200, "[]");
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    const std::string png = test_pictures::png(64, 48);
    const std::string interlaced = test_pictures::png(64, 48, {2, 8, true});
    const std::string jpeg = test_pictures::jpeg(64, 48);
    test_pictures::Jpeg progressiveKind;
    progressiveKind.progressive = true;
    const std::string progressive = test_pictures::jpeg(64, 48, progressiveKind);
    std::string pngDamaged = png;
    pngDamaged[png.size() / 2] = static_cast<char>(pngDamaged[png.size() / 2] ^ 0x20);  // inside IDAT
    // An end marker in the middle of the compressed data: the picture stops there.
    const std::string jpegStopped = jpeg.substr(0, jpeg.size() * 2 / 3) + "\xff\xd9";
    ASSERT_FALSE(test_pictures::libjpegDecodesCleanly(jpegStopped));
    struct Case {
        const char* what;
        std::string body, type;
        bool shown;
    };
    const Case cases[] = {
        {"PNG", png, "image/png", true},
        {"interlaced PNG", interlaced, "image/png", true},
        {"JPEG", jpeg, "image/jpeg", true},
        {"progressive JPEG", progressive, "image/jpeg", true},
        {"whole PNG with another type", png, "application/octet-stream", true},
        {"PNG cut in half", png.substr(0, png.size() / 2), "image/png", false},
        {"PNG without its last byte", png.substr(0, png.size() - 1), "image/png", false},
        {"PNG without IEND", png.substr(0, png.size() - 12), "image/png", false},
        {"PNG damaged", pngDamaged, "image/png", false},
        {"interlaced PNG cut", interlaced.substr(0, interlaced.size() - 40), "image/png", false},
        {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), "image/jpeg", false},
        {"JPEG without its end marker", jpeg.substr(0, jpeg.size() - 2), "image/jpeg", false},
        {"JPEG stopped early", jpegStopped, "image/jpeg", false},
        {"progressive JPEG missing its last scans", progressive.substr(0, progressive.size() * 3 / 4),
         "image/jpeg", false},
        {"a PNG's header alone", png.substr(0, 33), "image/png", false},
        {"an error page", "<html>busy</html>", "image/png", false},
    };
    int id = 0;
    for (const Case& c : cases) {
        const std::string path = "/pic" + std::to_string(++id);
        server.answer(path, OnlineTestServer::Answer{.body = c.body, .contentType = c.type});
        server.answer("/", 200,
                      nlohmann::json::array({nlohmann::json{{"id", std::to_string(id)},
                                                            {"text", c.what},
                                                            {"image_url", server.base() + path.substr(1)}}})
                          .dump());
        ASSERT_EQ(check(game), true) << c.what;
        game.waitHttp();
        ServerNoticeDialog* d = dialogs(game).at(0);
        EXPECT_TRUE(d->bodyTextWithImage->object().activeSelf()) << c.what;
        EXPECT_EQ(d->bodyTextWithImage->text, c.what);
        if (c.shown) {
            ASSERT_NE(d->rawImage->texture, nullptr) << c.what;
            EXPECT_EQ(std::string(d->rawImage->texture->begin(), d->rawImage->texture->end()), c.body)
                << c.what;
        } else {
            EXPECT_EQ(d->rawImage->texture, nullptr) << c.what;
        }
        game.click("notice", "close");
    }
}

TEST(ServerNotice, OkOpensOnlyWholeValidWebLinksAndEveryButtonCloses) {
    engine::ScopedLogSilencer quiet;
    OnlineTestServer server;
    server.answer("/", 200, "[]");
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    const std::string longest = "https://example.com/" + std::string(2048 - 20, 'a');
    struct Case {
        std::string link, button;
        bool opened;
    };
    int id = 0;
    for (const Case& c : std::vector<Case>{{"https://example.com/campaign", "ok", true},
                                           {"http://example.com/", "ok", true},
                                           {"https://example.com/a?b=%E3%81%82#c", "ok", true},
                                           {longest, "ok", true},
                                           {"https://example.com/campaign", "close", false},
                                           {"javascript:alert(1)", "ok", false},
                                           {"file:///etc/passwd", "ok", false},
                                           {"", "ok", false},
                                           {longest + "a", "ok", false},
                                           {"https://example.com/a b", "ok", false},
                                           {"https://example.com/ --help", "ok", false},
                                           {" https://example.com/", "ok", false},
                                           {"https://example.com/\n--new-window", "ok", false},
                                           {"https://example.com/\x1b[2J", "ok", false},
                                           {"https://example.com/\xc2\x9b", "ok", false},
                                           {"https://exa mple.com/", "ok", false},
                                           {"https://example.com:99999/", "ok", false}}) {
        std::string notice = std::to_string(++id);
        server.answer(
            "/", 200,
            nlohmann::json::array({nlohmann::json{{"id", notice}, {"text", "t"}, {"link_url", c.link}}})
                .dump());
        ASSERT_EQ(check(game), true) << c.link;
        size_t before = game.fx.browser().opened.size();
        engine::Log::take();
        game.click("notice", c.button);
        game.fx.step(1);
        EXPECT_EQ(game.fx.browser().opened.size(), before + (c.opened ? 1 : 0)) << c.link << " " << c.button;
        if (c.opened) {
            EXPECT_EQ(game.fx.browser().opened.back(), c.link);
        }
        // A refused link is logged, and never raw: no line of the log holds a control character.
        for (const auto& line : engine::Log::take())
            for (unsigned char ch : line.text) EXPECT_TRUE(ch >= 0x20 && ch != 0x7f) << line.text;
        EXPECT_TRUE(dialogs(game).empty());
        EXPECT_EQ(game.fx.prefs().getInt("serverNoticeResult_" + notice), 1);
    }
}

TEST(ServerNotice, FailedFetchesShowNothing) {
    engine::ScopedLogSilencer quiet;
    struct Case {
        const char* what;
        int status;
        std::string body;
    };
    OnlineTestServer server;
    server.answer("/", 200, "[]");
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    const std::string list = R"([{"id":"9","text":"x"}])";
    for (const Case& c : std::vector<Case>{{"error status", 500, list},
                                           {"not JSON", 200, "maintenance"},
                                           {"shaped but broken", 200, "[{]"},
                                           {"single object", 200, R"({"id":"9","text":"x"})"}}) {
        server.answer("/", c.status, c.body);
        EXPECT_EQ(check(game), false) << c.what;
        EXPECT_TRUE(dialogs(game).empty()) << c.what;
        EXPECT_FALSE(game.fx.prefs().hasKey("serverNoticeResult_9")) << c.what;
    }
}

TEST(ServerNotice, NoServerNoNotice) {
    engine::ScopedLogSilencer quiet;
    OnlineGame game(onlineOptions("http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/"));
    engine::WorldScope running{game.fx.world()};
    EXPECT_EQ(check(game), false);
    EXPECT_TRUE(dialogs(game).empty());
}

}  // namespace

TEST(ServerNotice, TheBrowserGameReadsAnotherSitesPictureThroughTheServer) {
    OnlineTestServer server;
    server.answer("/", 200, "[]");
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    const std::string pictures = server.base() + "noticePicture" + kQuery;
    struct Case {
        std::string imageUrl;
        std::optional<std::string> id;
        bool throughServer;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             // The desktop reads every picture where it is.
             {"https://cdn.example/a.png", "n1", false, "https://cdn.example/a.png"},
             // The browser: another site's picture comes through the server, for this notice and language.
             {"https://cdn.example/a.png", "n1", true, pictures + "&lang=ja&id=n1"},
             {"HTTPS://CDN.example/a.png", "n 2&x", true, pictures + "&lang=ja&id=n+2%26x"},
             // The server's own pictures, in any spelling of its origin, are read as they are.
             {server.base() + "pic.png", "n1", true, server.base() + "pic.png"},
             {"HTTP" + server.base().substr(4) + "pic.png", "n1", true,
              "HTTP" + server.base().substr(4) + "pic.png"},
             // Another port is another site.
             {"http://127.0.0.1:1/a.png", "n1", true, pictures + "&lang=ja&id=n1"},
         }) {
        serverNoticeData notice;
        notice.id = c.id;
        notice.image_url = c.imageUrl;
        EXPECT_EQ(ServerNoticeDialog::PictureAddress(notice, "ja", c.throughServer), c.expected)
            << c.imageUrl;
    }
}
