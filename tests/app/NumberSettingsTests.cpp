// Every number the settings file holds, at its extremes: refused with one warning each and the
// default used, and the game runs with all of them at once without undefined behaviour. The
// sanitizer pass of the test command runs this under UBSan with float-cast-overflow (a float
// converted to an integer it does not fit was undefined: server.timeoutSeconds=1e20 made every
// request time out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WindowNumbers.h"
#include "engine/Log.h"
#include "engine/NumberSettings.h"
#include "engine/PlayerSettings.h"
#include "engine/RasterCache.h"
#include "engine/Settings.h"
#include "engine/render/DrawList.h"
#include "engine/render/SceneDrawer.h"
#include "online/Define.h"
#include "online/OnlineGame.h"
#include "online/ServerNoticeDialog.h"
#include "platform/StandIns.h"
#include "shell/AdManager.h"
#include "shell/kel/ToolManager.h"
#include "support/TempDir.h"
#include "support/TestPictures.h"
#include "ui/ButtonManager.h"

namespace {

using engine::NumberSetting;
using nlohmann::json;
namespace ns = engine::number_settings;

// Values no number setting takes: too big, too small, not finite, no number at all.
std::vector<json> refusedByAll() {
    return {1e20,
            -1e20,
            1e308,
            -1e308,
            -1,
            json(18446744073709551615ull),
            json(9223372036854775807ll),
            9223372036854775808.0,
            1.7976931348623157e308,  // the largest double (a file's 1e400 is no JSON at all)
            "nan",
            "NaN",
            "inf",
            "-inf",
            "1e400",
            "12abc",
            " 5",
            "",
            true,
            nullptr,
            json::array({5}),
            json::object()};
}

// The lines the log holds that tell of `key`.
int toldOf(const char* key) {
    int n = 0;
    for (const auto& line : engine::Log::snapshot())
        if (line.level == engine::LogLevel::Warning &&
            line.text.rfind(std::string("setting ") + key + " is ", 0) == 0)
            ++n;
    return n;
}

std::string shown(const json& v) {
    return v.dump();
}

TEST(NumberSettings, EveryExtremeIsRefusedOnceAndTheDefaultUsedAndTheEdgesAreTaken) {
    engine::ScopedLogSilencer quiet;
    for (const NumberSetting& setting : ns::kAll) {
        std::vector<json> refused = refusedByAll();
        refused.push_back(setting.max + 1);  // just past either end
        refused.push_back(setting.min - 1);
        refused.push_back(setting.max * 1.5 + 1);
        if (setting.whole) {
            refused.push_back(setting.min + 0.5);  // a fraction where a whole number is wanted
            refused.push_back(std::to_string(setting.min + 0.5));
        }
        for (const json& value : refused) {
            engine::Log::clear();
            engine::Settings settings;
            settings.set(setting.key, value);
            EXPECT_EQ(settings.number(setting), setting.fallback) << setting.key << " = " << shown(value);
            EXPECT_EQ(settings.number(setting), setting.fallback);  // read again: told only once
            EXPECT_EQ(toldOf(setting.key), 1) << setting.key << " = " << shown(value);
        }
        // Both ends are allowed, as a number or as the text of one; an absent key is the default,
        // without a word.
        for (const json& value : {json(setting.min), json(setting.max), json(std::to_string(setting.max))}) {
            engine::Log::clear();
            engine::Settings settings;
            settings.set(setting.key, value);
            const double expected =
                value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
            EXPECT_EQ(settings.number(setting), expected) << setting.key << " = " << shown(value);
            EXPECT_EQ(toldOf(setting.key), 0) << setting.key;
        }
        engine::Log::clear();
        EXPECT_EQ(engine::Settings().number(setting), setting.fallback);
        EXPECT_EQ(toldOf(setting.key), 0);
    }
    // The warning says what was wrong and what is used instead.
    engine::Log::clear();
    engine::Settings settings;
    settings.set("server.timeoutSeconds", 1e20);
    settings.number(ns::kServerTimeout);
    EXPECT_TRUE(
        engine::logContains(engine::LogLevel::Warning,
                            "setting server.timeoutSeconds is 1e+20: not a number of seconds from 0.1 to "
                            "3600; using 30"));
    settings.set("window.width", 300.5);
    settings.number(ns::kWindowWidth);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Warning,
                                    "setting window.width is 300.5: not a whole number of points from 100 to "
                                    "16384; using 450"));
}

// The whole game with every number setting at one extreme: each is told once, the defaults are in
// force, and everything that uses them runs: the server's requests (the time-outs and reply
// limits), a notice's picture, an interstitial that closes itself, a toast, the scene drawn with the
// text size, the window's numbers and the picture cache.
TEST(NumberSettings, TheGameRunsWithEveryNumberSettingAtEachExtreme) {
    engine::ScopedLogSilencer quiet;
    OnlineTestServer server;
    const std::string png = test_pictures::png(32, 32);
    server.answer("/pic.png", OnlineTestServer::Answer{.body = png, .contentType = "image/png"});
    std::vector<json> values = refusedByAll();
    values.push_back(0.5);  // a fraction: taken where a fraction is allowed, refused for the whole ones
    int round = 0;
    for (const json& value : values) {
        engine::Log::clear();
        std::vector<std::pair<std::string, json>> settings;
        for (const NumberSetting& setting : ns::kAll) settings.emplace_back(setting.key, value);
        server.answer("/", 200,
                      json::array({json{{"id", "n" + std::to_string(++round)},
                                        {"text", "picture"},
                                        {"image_url", server.base() + "pic.png"}}})
                          .dump());
        OnlineGame game(onlineOptions(server.base(), settings));
        engine::WorldScope running{game.fx.world()};
        engine::World& world = game.fx.world();
        const engine::Settings& file = world.settings();
        game.waitHttp();  // the launch's notice and its picture
        // The requests went out and came back within the default limits: the notice and its picture.
        auto* notice = world.find<ServerNoticeDialog>();
        ASSERT_NE(notice, nullptr) << shown(value);
        ASSERT_NE(notice->rawImage->texture, nullptr) << shown(value);
        EXPECT_EQ(notice->rawImage->texture->size(), png.size());
        game.click("notice", "close");

        // An interstitial asked for (the food button: the frequency cap answers it), a rewarded
        // video (never held back) that closes itself, and a toast.
        game.closeDialogs();
        ButtonManager* buttons = game.fx.find<ButtonManager>();
        ASSERT_NE(buttons, nullptr);
        buttons->OnButtonInput("food");
        DAVAVUD::AdManager::Instance().OpenAd(DAVAVUD::ADNAME::game_win);
        Kel::ToolManager::Instance()->ShowToast("toast");
        game.fx.advance(10);
        EXPECT_FALSE(game.fx.app().standIns()->sdk().shownAd()) << "closed itself after 5 s";

        // Drawn as a frame is, with the text size in force.
        engine::SceneDrawer drawer;
        engine::DrawList list;
        drawer.build(world, 540, 960, list);
        EXPECT_FALSE(list.requests().empty());

        // The window's numbers and a picture cache of the size they give.
        const WindowNumbers window = windowNumbers(file);
        TempDir folder("number-settings-cache");
        engine::RasterCache cache(folder.dir(), window.cacheMaxBytes);
        const std::vector<uint8_t> rgba(64 * 64 * 4, 7);
        EXPECT_TRUE(cache.store(1, 64, 64, rgba));
        EXPECT_EQ(cache.load(1, 64, 64), rgba);

        const bool fractionTaken = value.is_number_float() && value.get<double>() == 0.5;
        for (const NumberSetting& setting : ns::kAll) {
            const bool taken = fractionTaken && !setting.whole && setting.min <= 0.5 && setting.max >= 0.5;
            EXPECT_EQ(toldOf(setting.key), taken ? 0 : 1) << setting.key << " = " << shown(value);
            EXPECT_EQ(file.number(setting), taken ? 0.5 : setting.fallback) << setting.key;
        }
        EXPECT_EQ(Define::get().SERVER_TIMEOUT_SECONDS, fractionTaken ? 0.5 : 30);
        EXPECT_EQ(Define::get().SERVER_MAX_PICTURE_BYTES, 8388608u);
        EXPECT_EQ(engine::player_settings::textScale(world), 1.0);
        EXPECT_EQ(window.width, 450);
        EXPECT_EQ(window.height, 800);
        EXPECT_EQ(window.fps, 60);
        EXPECT_EQ(window.cacheMaxBytes, engine::RasterCache::kDefaultMaxBytes);
    }
}

// The window's renderer is one of three names; anything else (another spelling, a number, a
// renderer SDL has but the game does not offer) is told once and `auto` is used.
TEST(NumberSettings, TheWindowsRendererIsOneOfThreeNames) {
    engine::ScopedLogSilencer quiet;
    const std::pair<json, RendererChoice> taken[] = {
        {"auto", RendererChoice::Auto}, {"gl", RendererChoice::Gl}, {"software", RendererChoice::Software}};
    for (const auto& [value, expected] : taken) {
        engine::Log::clear();
        engine::Settings settings;
        settings.set("window.renderer", value);
        EXPECT_EQ(windowNumbers(settings).renderer, expected) << value;
        EXPECT_FALSE(engine::logContains(engine::LogLevel::Warning, "window.renderer")) << value;
    }
    EXPECT_EQ(windowNumbers(engine::Settings()).renderer, RendererChoice::Auto);
    for (const json& value : {json("GL"), json("opengl"), json(""), json(1), json(true), json::array()}) {
        engine::Log::clear();
        engine::Settings settings;
        settings.set("window.renderer", value);
        EXPECT_EQ(windowNumbers(settings).renderer, RendererChoice::Auto) << value;
        EXPECT_EQ(windowNumbers(settings).renderer, RendererChoice::Auto) << value;
        EXPECT_TRUE(engine::logContains(
            engine::LogLevel::Warning,
            "setting window.renderer is " + value.dump() + ": not one of auto, gl, software; using auto"))
            << value;
        int told = 0;
        for (const auto& line : engine::Log::snapshot())
            told += line.text.find("window.renderer") != std::string::npos;
        EXPECT_EQ(told, 1) << value << ": told once however often it is read";
    }
}

}  // namespace
