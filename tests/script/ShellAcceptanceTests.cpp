// The publisher shell, the ads and the device services through the real binary, played the way a
// player would: a first launch through "push", leaving with a full pet, photos, the exit flow, ads
// with and without readiness, and the debug and review switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "support/ScriptSession.h"

namespace {

using nlohmann::json;

const char* kPermission = "android.permission.WRITE_EXTERNAL_STORAGE";

// Dismisses the two tutorial dialogs of a first launch.
const char* kBoot = "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n";

// These sessions test the placements' own flows: the interstitial frequency cap is off unless a
// test turns it back on with its own settings (later arguments win).
std::vector<std::string> uncapped(std::vector<std::string> extra) {
    std::vector<std::string> all = adCapOffArgs();
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

std::vector<std::string> args(const TempDir& dir, std::vector<std::string> extra = {}) {
    return scriptArgs(dir, {.lang = "en", .extra = uncapped(std::move(extra))});
}

std::vector<json> run(const TempDir& dir, const std::string& script, std::vector<std::string> extra = {}) {
    return runScript(dir, {.lang = "en", .extra = uncapped(std::move(extra))}, script);
}

// The SDK calls of one dump as "method arg1 arg2 ...", the attributes left out.
std::vector<std::string> calls(const json& dump) {
    std::vector<std::string> out;
    for (const auto& c : dump["sdk"]) {
        std::string line = c["method"];
        for (const auto& a : c["args"])
            if (!a.is_object()) line += " " + (a.is_string() ? a.get<std::string>() : a.dump());
        out.push_back(line);
    }
    return out;
}

bool has(const json& list, const std::string& item) {
    return list.is_array() && std::find(list.begin(), list.end(), item) != list.end();
}

bool called(const json& dump, const std::string& call) {
    auto c = calls(dump);
    return std::find(c.begin(), c.end(), call) != c.end();
}

// The moment a binary date text stands for, as seconds since 1970 (the stored dates are local times,
// and the runs here are in UTC).
double binaryDateSeconds(const std::string& text) {
    int64_t v = std::stoll(text);
    uint64_t ticks = static_cast<uint64_t>(v) & 0x3FFFFFFFFFFFFFFFull;
    return static_cast<double>(ticks) / 1e7 - 62135596800.0;
}

// The dump's clock "2024-01-01THH:MM:SS.ffffff+00:00" as seconds since 1970.
double clockSeconds(const std::string& iso) {
    int h = 0, m = 0;
    double s = 0;
    EXPECT_EQ(std::sscanf(iso.c_str(), "2024-01-01T%d:%d:%lf", &h, &m, &s), 3) << iso;
    return 1704067200.0 + h * 3600 + m * 60 + s;
}

}  // namespace

TEST(ShellAcceptance, FirstLaunchGoesThroughPushAndLeavingWithAFullPetSchedulesEveryReminder) {
    TempDir dir;
    std::string script = "dump\n";
    for (int i = 0; i < 40; ++i) script += "frames 1\ndump\n";
    script += kBoot;
    // Hunger starts at 70: three pellets fill the pet up (each eaten pellet gives 10).
    script += "dump\npress food\nframes 1200\npress food\nframes 1200\npress food\nframes 1200\n";
    script += "dump\npause\nframes 2\ndump\nresume\nframes 2\ndump\n";
    // Without quiet nights, which would move the reminders of this midnight departure to the morning.
    auto lines = run(dir, script, {"--set", "notifications.quietHours=\"\""});
    ASSERT_EQ(lines.size(), 45u);

    // Loading first, then the boot decision marks the version as launched and takes "push" with the
    // publisher's "UI" beside it, and "default" only after that.
    EXPECT_EQ(lines[0]["scenes"], json::array({"Loading"}));
    EXPECT_EQ(lines[0]["prefs"].count("INIT_BOOT_SAVE_KEY1.4"), 0u);
    int push = -1, main = -1;
    for (int i = 0; i <= 40; ++i) {
        const json& scenes = lines[i]["scenes"];
        if (push < 0 && has(scenes, "push")) {
            push = i;
            EXPECT_TRUE(has(scenes, "UI")) << scenes;
            EXPECT_EQ(lines[i]["prefs"]["INIT_BOOT_SAVE_KEY1.4"], 1);
        }
        if (main < 0 && has(scenes, "default")) main = i;
    }
    ASSERT_GT(push, 0);
    EXPECT_TRUE(main < 0 || main > push) << "default before push";

    const json& home = lines[41];
    EXPECT_EQ(home["scenes"], json::array({"default"}));
    EXPECT_EQ(home["state"], "NORMAL");
    EXPECT_EQ(home["hunger"], "70%");
    // The loading screen's event, then the home screen's, once each; the watch-a-video button asked
    // for its rewarded placement.
    json events = json::array();
    for (const auto& e : home["events"]) events.push_back(e["args"][0]);
    EXPECT_EQ(events, json::array({"app_loading_show", "app_home_show", "ad_video_ready"}));
    EXPECT_EQ(home["events"][2]["attributes"], (json{{"ad_pos", "game_win"}}));
    // The panel manager opened the banner; a new pet is no return, so no "/Boot/Day" yet.
    bool banner = false;
    for (int i = 0; i <= 41; ++i) banner = banner || called(lines[i], "openAd banner");
    EXPECT_TRUE(banner);
    EXPECT_EQ(home["analytics"], json::array());
    EXPECT_EQ(home["notifications"], json::array());

    const json& full = lines[42];
    EXPECT_EQ(full["hunger"], "100%");
    // Every pellet opened the food interstitial.
    auto fullCalls = calls(full);
    EXPECT_EQ(std::count(fullCalls.begin(), fullCalls.end(), "openAd level_win"), 3);

    const json& away = lines[43];
    const json& pending = away["notifications"];
    ASSERT_EQ(pending.size(), 55u) << pending;
    for (const auto& n : pending) EXPECT_EQ(n["title"], "Hoglet");
    auto expect = [&](size_t i, const std::string& body, double delay) {
        EXPECT_EQ(pending[i]["body"], body) << i;
        EXPECT_NEAR(pending[i]["delay"].get<double>(), delay, 1.0) << i;
    };
    expect(0, "Hedgehog is getting a little hungry.", 172800);
    expect(1, "Hedgehog is hungry! Time for a snack.", 259200);
    expect(2, "Hedgehog is very hungry! Please feed it soon.", 311040);
    expect(3, "Hedgehog is starving! Please come back right away!", 328320);
    double sinceWater = clockSeconds(away["clock"]) - binaryDateSeconds(away["prefs"]["lastWaterChangeDate"]);
    EXPECT_GT(sinceWater, 60);
    expect(4, "Hedgehog's water is getting cloudy.", 302400 - sinceWater);
    expect(5, "Hedgehog's water is really dirty! Please change it soon.", 514080 - sinceWater);
    for (size_t i = 0; i < 49; ++i)
        expect(6 + i, "Hedgehog misses you. Come and say hi!", 1209600 + i * 604800.0);

    // Coming back cancels them all and reports the day.
    const json& back = lines[44];
    EXPECT_EQ(back["notifications"], json::array());
    EXPECT_EQ(back["analytics"], json::array({"/Boot/Day1"}));
    EXPECT_EQ(back["state"], "NORMAL");

    // A later launch of the same version goes straight to the main scene.
    std::string again;
    for (int i = 0; i < 40; ++i) again += "frames 1\ndump\n";
    auto later = run(dir, again);
    ASSERT_EQ(later.size(), 40u);
    for (const auto& l : later) EXPECT_FALSE(has(l["scenes"], "push")) << l["scenes"];
    EXPECT_TRUE(has(later.back()["scenes"], "default")) << later.back()["scenes"];
}

TEST(ShellAcceptance, PhotoWithThePermissionIsSavedThenTheRewardedPlacementAndTheToast) {
    // The publisher's own flow, kept with ads.photoOffer false (by default the video is only offered:
    // AdPolicyScriptTests).
    TempDir dir;
    std::string pictures = dir.path() + "/pictures";
    auto lines =
        run(dir,
            std::string(kBoot) +
                "dump\npress picture\ndump\nframes 1\ndump\nframes 70\ndump\nad-close\nframes 2\ndump\n",
            {"--set", "permissions.storage=granted", "--set", "device.picturesPath=" + pictures, "--set",
             "ads.photoOffer=false"});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1]["state"], "PICTURE");
    EXPECT_EQ(lines[1]["analytics"], json::array({"/Button/picture"}));
    EXPECT_EQ(lines[2]["state"], "WAITING");
    EXPECT_EQ(calls(lines[2]), std::vector<std::string>{std::string("grantedPermission ") + kPermission});

    // After the capture and its second: the file, back to NORMAL, and the rewarded placement (the
    // native slot closed first); the toast comes with the ad's end.
    const json& shown = lines[3];
    EXPECT_EQ(shown["state"], "NORMAL");
    EXPECT_EQ(shown["ad"], "game_win");
    EXPECT_EQ(shown["audioPaused"], true);
    EXPECT_EQ(calls(shown), (std::vector<std::string>{"closeAd load_msg", "TJCustomEvent ad_video_ready",
                                                      "isAdReady game_win", "openAd game_win"}));
    EXPECT_EQ(shown["toasts"], json::array());
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(pictures + "/Tobu"))
        if (e.path().extension() == ".png") files.push_back(e.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    // Beside it the growth album's note on the pet at that moment.
    EXPECT_TRUE(std::filesystem::exists(pictures + "/Tobu/" + files[0] + ".json"));
    // Local 2024-01-01 00:00:ss, no leading zeros, no separators.
    EXPECT_TRUE(std::regex_match(files[0], std::regex("20241100[0-9]{1,2}\\.png"))) << files[0];
    std::ifstream png(pictures + "/Tobu/" + files[0], std::ios::binary);
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), 24);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
    // The game's frame alone: the headless screen is the canvas's 540x960; the banner's strip under
    // the game (84 units) and the bars beside the game, fitted into what is left, are not in it.
    auto be32 = [&](int at) {
        return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    EXPECT_EQ(be32(20), 960 - 84);
    EXPECT_NEAR(be32(16), be32(20) * 540.0 / 960.0, 1.0);

    EXPECT_EQ(lines[4]["ad"], nullptr);
    EXPECT_EQ(lines[4]["audioPaused"], false);
    EXPECT_EQ(lines[4]["toasts"], json::array({"Photo saved to your gallery"}));
}

TEST(ShellAcceptance, PhotoPermissionRequestAllowedOrRefusedAndAFolderThatCannotBeWritten) {
    {
        // Allowing takes the photo the player asked for, right after the toast: the first photo is
        // not lost to the question (and the gift box offers the video).
        TempDir dir;
        auto lines = run(dir,
                         std::string(kBoot) +
                             "press picture\nframes 2\ndump\npanel-click allow\nframes 2\ndump\n"
                             "frames 80\ndump\n",
                         {"--set", "device.picturesPath=" + dir.path() + "/pictures"});
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0]["panels"], json::array({"permission"}));
        EXPECT_EQ(lines[0]["state"], "NORMAL");
        EXPECT_TRUE(called(lines[0], std::string("requestPermissions ") + kPermission));
        EXPECT_EQ(lines[1]["toasts"], json::array({"Permission granted"}));
        EXPECT_EQ(lines[1]["state"], "WAITING") << "the capture is under way";
        EXPECT_EQ(lines[2]["ad"], nullptr);
        EXPECT_EQ(lines[2]["offer"]["placement"], "game_win");
        EXPECT_EQ(lines[2]["toasts"], json::array({"Photo saved to your gallery"}));
        EXPECT_EQ(lines[2]["state"], "NORMAL");
        int photos = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() + "/pictures/Tobu"))
            photos += e.path().extension() == ".png";
        EXPECT_EQ(photos, 1);
    }
    {
        // Allowed while something else began meanwhile (a water change: the game is not idle): no
        // photo then, over it; the player taps again.
        TempDir dir;
        auto lines = run(dir,
                         std::string(kBoot) +
                             "press picture\nframes 2\npress water\npanel-click allow\n"
                             "frames 2\ndump\n",
                         {"--set", "device.picturesPath=" + dir.path() + "/pictures"});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["toasts"], json::array({"Permission granted"}));
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/pictures/Tobu"));
    }
    {
        // Refusing is remembered: from then on the player is only pointed to the settings.
        TempDir dir;
        auto lines = run(dir, std::string(kBoot) +
                                  "press picture\nframes 2\npanel-click deny\nframes 2\ndump\n"
                                  "press picture\nframes 2\ndump\n");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["toasts"], json::array({"Permission denied"}));
        EXPECT_EQ(lines[0]["prefs"]["RequestPermission"], 1);
        EXPECT_EQ(lines[1]["panels"], json::array());
        EXPECT_EQ(lines[1]["toasts"], json::array({"Please allow storage access in Settings"}));
        EXPECT_FALSE(called(lines[1], std::string("requestPermissions ") + kPermission));
        EXPECT_EQ(lines[1]["state"], "NORMAL");
    }
    {
        // A photo that cannot be written says so, opens no ad and gives the screen back.
        TempDir dir;
        auto lines =
            run(dir, std::string(kBoot) + "press picture\nframes 80\ndump\n",
                {"--set", "permissions.storage=granted", "--set", "device.picturesPath=/dev/null/pics"});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["state"], "NORMAL");
        EXPECT_EQ(lines[0]["ad"], nullptr);
        EXPECT_EQ(lines[0]["toasts"], json::array({"Couldn't save the photo"}));
        EXPECT_FALSE(called(lines[0], "openAd game_win"));
        EXPECT_EQ(lines[0]["offer"], nullptr);
    }
}

TEST(ShellAcceptance, AdsWithAndWithoutReadiness) {
    {
        // Ready: the food interstitial is shown and pauses the sound until it is closed; the B and N
        // keys switch the same pause.
        TempDir dir;
        auto lines = run(dir, std::string(kBoot) +
                                  "dump\npress food\nframes 2\ndump\nad-close\nframes 2\ndump\n"
                                  "key n\ndump\nkey b\ndump\n");
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0]["audioPaused"], false);
        EXPECT_EQ(lines[1]["ad"], "level_win");
        EXPECT_EQ(lines[1]["audioPaused"], true);
        EXPECT_EQ(calls(lines[1]), (std::vector<std::string>{"isAdReady level_win", "openAd level_win"}));
        EXPECT_EQ(lines[2]["ad"], nullptr);
        EXPECT_EQ(lines[2]["audioPaused"], false);
        EXPECT_EQ(lines[3]["audioPaused"], true);
        EXPECT_EQ(lines[4]["audioPaused"], false);
    }
    {
        // Not ready: the interstitial stops at the readiness question; after a photo the toast comes
        // at once and no video is offered (nor a readiness event sent); the banner is opened anyway.
        TempDir dir;
        auto lines = run(
            dir, std::string(kBoot) + "dump\npress food\nframes 2\ndump\npress picture\nframes 80\ndump\n",
            {"--set", "ads.ready.level_win=false", "--set", "ads.ready.game_win=false", "--set",
             "ads.ready.banner=false", "--set", "permissions.storage=granted", "--set",
             "device.picturesPath=" + dir.path() + "/pictures"});
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_TRUE(called(lines[0], "openAd banner"));
        EXPECT_FALSE(called(lines[0], "TJCustomEvent ad_video_ready"));
        EXPECT_EQ(calls(lines[1]), std::vector<std::string>{"isAdReady level_win"});
        EXPECT_EQ(lines[1]["ad"], nullptr);
        EXPECT_EQ(lines[1]["audioPaused"], false);
        EXPECT_EQ(lines[2]["ad"], nullptr);
        EXPECT_EQ(calls(lines[2]),
                  (std::vector<std::string>{std::string("grantedPermission ") + kPermission,
                                            "showToast Photo saved to your gallery", "isAdReady game_win"}));
        EXPECT_EQ(lines[2]["toasts"], json::array({"Photo saved to your gallery"}));
        EXPECT_EQ(lines[2]["offer"], nullptr);
    }
}

TEST(ShellAcceptance, BackKeyExitFlowQuitButtonAndTheSdksOwnExitDialog) {
    {
        TempDir dir;
        auto lines = run(dir, std::string(kBoot) +
                                  "dump\nkey escape\ndump\nkey escape\ndump\npanel-click close\ndump\n"
                                  "press quit\nframes 2\ndump\npanel-click exit\ndump\n");
        // The panel's exit ends the game through the SDK: nothing after it runs, not even the dump.
        ASSERT_EQ(lines.size(), 5u);
        // The back key: the exit interstitial, the exit panel and its native-ad slot; the promotion
        // slot goes down.
        EXPECT_EQ(lines[1]["panels"], json::array({"exit"}));
        EXPECT_EQ(lines[1]["ad"], "exit_game");
        EXPECT_EQ(calls(lines[1]),
                  (std::vector<std::string>{"isSupportExit", "isAdReady exit_game", "openAd exit_game",
                                            "openYsAd load_msg 400 200 70 720 1", "closeAd mini_video"}));
        // The publisher's own table labels the panel (English for an English device).
        EXPECT_EQ(lines[2]["panelTexts"]["exit"],
                  (json{{"title", "Quit Game"},
                        {"msg", "Your hedgehog will miss you. Are you sure you want to quit?"},
                        {"exit", "Quit"},
                        {"continue", "Keep Playing"},
                        {"close", "Close"}}));
        // A second back key while the panel is up does nothing more.
        EXPECT_EQ(calls(lines[2]), std::vector<std::string>{"isSupportExit"});
        EXPECT_EQ(lines[2]["panels"], json::array({"exit"}));
        EXPECT_EQ(calls(lines[3]), (std::vector<std::string>{"closeAd load_msg", "closeAd mini_video"}));
        EXPECT_EQ(lines[3]["panels"], json::array());
        // The menu's quit button shows the panel without the interstitial.
        EXPECT_EQ(lines[4]["panels"], json::array({"exit"}));
        EXPECT_FALSE(called(lines[4], "openAd exit_game"));
        EXPECT_EQ(lines[4]["analytics"], json::array({"/Button/quit"}));
    }
    {
        // The SDK's own exit dialog takes the back key over, every time.
        TempDir dir;
        auto lines = run(dir, std::string(kBoot) + "dump\nkey escape\ndump\nkey escape\ndump\n",
                         {"--set", "sdk.supportExit=true"});
        ASSERT_EQ(lines.size(), 3u);
        for (int i : {1, 2}) {
            EXPECT_EQ(calls(lines[i]), (std::vector<std::string>{"isSupportExit", "openExitGame"}));
            EXPECT_EQ(lines[i]["panels"], json::array({"sdkexit"}));
            EXPECT_EQ(lines[i]["ad"], nullptr);
        }
    }
}

TEST(ShellAcceptance, ExitPanelDialogsAndMenuSpeakThePlayersLanguageAndFollowALanguageChangeAtOnce) {
    const json sc{{"title", "退出游戏"},
                  {"msg", "小刺猬还在等你哦，确定要退出吗？"},
                  {"exit", "退出"},
                  {"continue", "继续游戏"},
                  {"close", "关闭"}};
    struct Case {
        const char* lang;
        const char* exitTitle;
        const char* close;
        const char* soundOn;
        // After the sound button and then the language button: the next language's labels.
        const char* nextSoundOff;
        const char* nextBgm;
    };
    const Case cases[] = {
        {"en", "Quit Game", "Close", "Sound: On", "サウンド: オフ", "BGM: 1"},
        {"ja", "ゲームをやめる", "とじる", "サウンド: オン", "사운드: 꺼짐", "BGM: 1"},
        {"ko", "게임 종료", "닫기", "사운드: 켜짐", "音效: 關", "音樂: 1"},
        {"zh-Hant", "退出遊戲", "關閉", "音效: 開", "音效: 关", "音乐: 1"},
        {"zh-Hans", "退出游戏", "关闭", "音效: 开", "Sound: Off", "BGM: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        TempDir dir;
        auto lines = run(dir,
                         "frames 400\nkey escape\nframes 1\ndump\npanel-click continue\nframes 2\n"
                         "panel-click close\nframes 2\npanel-click close\nframes 2\n"
                         "press menu\nframes 30\ndump\npress sound\npress lang\nframes 1\ndump\n",
                         {"--lang", c.lang});
        ASSERT_EQ(lines.size(), 3u);
        const json& exit = lines[0]["panelTexts"]["exit"];
        EXPECT_EQ(exit["title"], c.exitTitle);
        EXPECT_EQ(exit["close"], c.close);
        if (std::string(c.lang) == "zh-Hans") {
            EXPECT_EQ(exit, sc);
        }
        // The first-launch message beneath: its close button in the same language.
        EXPECT_EQ(lines[0]["panelTexts"]["dialog"]["close"], c.close);
        EXPECT_EQ(lines[1]["panelTexts"]["menu"]["sound"], c.soundOn);
        EXPECT_EQ(lines[2]["panelTexts"]["menu"]["sound"], c.nextSoundOff);
        EXPECT_EQ(lines[2]["panelTexts"]["menu"]["bgm"], c.nextBgm);
    }
}

TEST(ShellAcceptance, DebugMenuWithItsVideoSwitchOrReviewModeShowNoAdAndRewardAtOnce) {
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        bool videoSwitch;
        bool adDebug;
    };
    const Case cases[] = {
        {"debug menu and video switch", {"--debug-menu"}, true, true},
        {"debug menu alone", {"--debug-menu"}, false, false},
        {"review mode", {"--review-mode"}, false, true},
        {"video switch without the menu", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<std::string> flags = c.flags;
        for (std::string s : {"permissions.storage=granted", "ads.ready.game_win=false"}) {
            flags.push_back("--set");
            flags.push_back(s);
        }
        flags.push_back("--set");
        flags.push_back("device.picturesPath=" + dir.path() + "/pictures");
        // The rewarded video after every photo, as the publisher's flow has it.
        flags.push_back("--set");
        flags.push_back("ads.photoOffer=false");
        std::string script = c.videoSwitch ? "prefs-set DEBUGVIDEO int 1\n" : "";
        script += std::string(kBoot) + "dump\npress food\nframes 2\ndump\npress picture\nframes 80\ndump\n";
        auto lines = run(dir, script, flags);
        ASSERT_EQ(lines.size(), 3u);
        // The banner, the food interstitial and the rewarded video reach the SDK only without the
        // switches; with them the rewarded video counts as watched although it is not ready.
        EXPECT_EQ(called(lines[0], "openAd banner"), !c.adDebug);
        EXPECT_EQ(called(lines[0], "TJCustomEvent ad_video_ready"), c.adDebug);
        EXPECT_EQ(called(lines[1], "openAd level_win"), !c.adDebug);
        EXPECT_EQ(lines[1]["ad"], c.adDebug ? json(nullptr) : json("level_win"));
        EXPECT_TRUE(called(lines[2], "closeAd load_msg"));
        EXPECT_FALSE(called(lines[2], "openAd game_win"));
        EXPECT_EQ(lines[2]["toasts"], json::array({"Photo saved to your gallery"}));
        EXPECT_EQ(lines[0]["debugButton"], has(json(c.flags), "--debug-menu"));
    }
}

TEST(ShellAcceptance, DebugMenuButtonOpensThePanelWhoseVideoSwitchStopsTheAds) {
    TempDir dir;
    auto lines = run(dir,
                     std::string(kBoot) +
                         "debug-button\ndump\npanel-click ad\ndump\npanel-click close\ndump\n"
                         "press food\nframes 2\ndump\ndebug-button\npanel-click ad\npanel-click close\n"
                         "press food\nframes 2\ndump\n",
                     {"--debug-menu"});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["panels"], json::array({"debug"}));
    EXPECT_EQ(lines[0]["prefs"].count("DEBUGVIDEO"), 0u);
    EXPECT_EQ(lines[1]["prefs"]["DEBUGVIDEO"], 1);
    EXPECT_EQ(lines[2]["panels"], json::array());
    EXPECT_EQ(lines[3]["ad"], nullptr);
    EXPECT_FALSE(called(lines[3], "openAd level_win"));
    // Switched off again, the food interstitial is back.
    EXPECT_EQ(lines[4]["prefs"]["DEBUGVIDEO"], 0);
    EXPECT_EQ(lines[4]["ad"], "level_win");

    // Without the debug menu the button is hidden and cannot be used.
    TempDir plain;
    auto r = runHoglet(args(plain), std::string(kBoot) + "dump\ndebug-button\n");
    EXPECT_EQ(r.exitCode, 1);
    auto out = r.jsonLines();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]["debugButton"], false);
    EXPECT_TRUE(out[1].contains("error"));
}

TEST(ShellAcceptance, InterstitialsAreCappedAndAnsweredAsNotReadyRewardedVideosNever) {
    // The stand-in SDK's own defaults: nothing the player did not ask for in the first five minutes
    // of a first session, then one full-screen ad per five minutes; the video the player asks for
    // (the gift box after a photo) is never held back, and the next interstitial waits five minutes
    // after it too.
    TempDir dir;
    auto lines =
        runScript(dir,
                  {.lang = "en",
                   .extra = {"--set", "permissions.storage=granted", "--set",
                             "device.picturesPath=" + dir.path() + "/pictures"}},
                  std::string(kBoot) +
                      "press food\nframes 2\ndump\n"                            // 0: seven seconds in
                      "press picture\nframes 80\nclick gift\nframes 2\ndump\n"  // 1: the gift's video, 8 s
                      "ad-close\nframes 2\nadvance 295\npress food\nframes 2\ndump\n"  // 2: 303 s
                      "advance 10\npress food\nframes 2\ndump\n"                       // 3: 313 s
                      "ad-close\nframes 2\npress water\nframes 2\ndump\n"              // 4: too soon after
                      "frames 300\nadvance 300\npress food\nframes 2\ndump\n");        // 5: five minutes on
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0]["ad"], nullptr);
    // The game asked and heard "not ready": nothing is shown, the sound is back at once.
    EXPECT_TRUE(called(lines[0], "openAd level_win"));
    EXPECT_EQ(lines[0]["audioPaused"], false);
    EXPECT_EQ(lines[1]["ad"], "game_win");
    EXPECT_EQ(lines[2]["ad"], nullptr) << "within five minutes of the video";
    EXPECT_TRUE(called(lines[2], "openAd level_win"));
    EXPECT_EQ(lines[3]["ad"], "level_win");
    EXPECT_EQ(lines[4]["ad"], nullptr);
    EXPECT_TRUE(called(lines[4], "openAd level_fail"));
    EXPECT_EQ(lines[4]["audioPaused"], false);
    EXPECT_EQ(lines[5]["ad"], "level_win");
}

TEST(ShellAcceptance, EffectsAskedForWhileAnAdPausedTheSoundAreDroppedNotPlayedLater) {
    // The food ad stays up while the pellet falls and the pet eats: its chewing sounds are not
    // heard then, nor all at once when the ad closes.
    TempDir dir;
    auto lines = run(dir,
                     std::string(kBoot) +
                         "dump\npress food\nframes 1200\ndump\nad-close\nframes 60\ndump\n"
                         "press food\nframes 2\nad-close\nframes 1200\ndump\n",
                     {"--set", "ads.autoCloseSeconds=600"});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1]["ad"], "level_win");
    EXPECT_EQ(lines[1]["audioPaused"], true);
    EXPECT_EQ(lines[1]["hunger"], "80%") << "the pet has eaten behind the ad";
    EXPECT_EQ(lines[1]["sounds"], json::array());
    EXPECT_EQ(lines[2]["audioPaused"], false);
    EXPECT_EQ(lines[2]["sounds"], json::array());
    // Without an ad the same meal is heard.
    EXPECT_EQ(lines[3]["hunger"], "90%");
    EXPECT_FALSE(lines[3]["sounds"].empty()) << lines[3]["sounds"];
}

TEST(ShellAcceptance, QuittingThroughTheExitPanelSchedulesTheRemindersThatLeavingDoes) {
    auto reminders = [](const json& dump) {
        std::vector<std::string> out;
        for (const auto& n : dump["notifications"])
            out.push_back(n["title"].get<std::string>() + "|" + n["body"].get<std::string>());
        return out;
    };
    TempDir left, quit;
    auto leaving = run(left, std::string(kBoot) + "pause\nframes 1\ndump\n");
    ASSERT_EQ(leaving.size(), 1u);
    ASSERT_FALSE(reminders(leaving[0]).empty());
    run(quit, std::string(kBoot) + "press quit\nframes 2\npanel-click exit\n");
    // The next launch, before its first frame, finds what the phone still holds.
    auto next = run(quit, "dump\n");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(reminders(next[0]), reminders(leaving[0]));
}

TEST(ShellAcceptance, ThePermissionPromptAndTheToastsSpeakThePlayersLanguage) {
    struct Case {
        const char* lang;
        const char* allow;
        const char* granted;
        const char* saved;
    };
    const Case cases[] = {
        {"en", "Allow", "Permission granted", "Photo saved to your gallery"},
        {"ja", "許可", "アクセスが許可されました", "写真をアルバムに保存しました"},
        {"ko", "허용", "권한이 허용되었어요", "사진을 앨범에 저장했어요"},
        {"zh-Hant", "允許", "權限申請成功", "照片成功儲存到相簿"},
        {"zh-Hans", "允许", "权限申请成功", "照片成功保存到相册"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        TempDir dir;
        auto lines = run(dir,
                         std::string(kBoot) +
                             "press picture\nframes 2\ndump\npanel-click allow\nframes 2\ndump\n"
                             "press picture\nframes 80\ndump\n",
                         {"--lang", c.lang, "--set", "device.picturesPath=" + dir.path() + "/pictures"});
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0]["panelTexts"]["permission"]["allow"], c.allow);
        EXPECT_EQ(lines[1]["toasts"], json::array({c.granted}));
        EXPECT_EQ(lines[2]["toasts"], json::array({c.saved}));
    }
}

TEST(ShellAcceptance, StartOverFromTheOpenMenuClosesTheMenuAndItsNativeCard) {
    TempDir dir;
    auto lines = run(dir, std::string(kBoot) +
                              "press menu\nframes 30\ndump\npress reset\nframes 30\ndump\n"
                              "panel-click cancel\nframes 2\ndump\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0]["cards"].contains("load_msg")) << lines[0]["cards"];
    EXPECT_FALSE(lines[1]["cards"].contains("load_msg")) << lines[1]["cards"];
    EXPECT_EQ(lines[1]["panels"], json::array({"dialog"}));
    EXPECT_EQ(lines[2]["panels"], json::array());
    EXPECT_EQ(lines[2]["state"], "NORMAL");
}
