// Ads that respect the player, through the real binary with the stand-in SDK's own defaults: a
// player's first ten minutes (feeding often, photos, water, the back key) meet no full-screen ad they
// did not ask for in the first five minutes and at most one per five minutes after that; the photo's
// video is a gift box the player may take; later sessions have their first minute in peace and do
// not bring the next ad sooner.
#include <gtest/gtest.h>

#include <map>

#include "support/ScriptSession.h"

namespace {

using nlohmann::json;

// Dismisses the two tutorial dialogs of a first launch (400 + 2 + 2 frames).
const char* kBoot = "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n";
constexpr int kBootFrames = 404;

// The frames a command runs: "frames N" N, a press of something (a click, a key, a panel's button,
// closing an ad) one, the others none.
int framesRun(const std::string& command) {
    if (command.rfind("frames ", 0) == 0) return std::stoi(command.substr(7));
    for (const char* one : {"click ", "key ", "panel-click ", "ad-close"})
        if (command.rfind(one, 0) == 0) return 1;
    return 0;
}

// A script of actions at whole seconds of the session, one second of frames between them; the time
// of each action is known from the frames run before it.
struct Play {
    std::map<int, std::vector<std::string>> at;  // second -> commands
    std::string script(int endSecond, bool boot = true) const {
        std::string s = boot ? kBoot : "";
        int frames = boot ? kBootFrames : 0;
        for (int second = 0; second < endSecond; ++second) {
            int due = second * 60 - frames;
            if (due > 0) {
                s += "frames " + std::to_string(due) + "\n";
                frames += due;
            }
            if (auto it = at.find(second); it != at.end())
                for (const auto& c : it->second) {
                    s += c + "\n";
                    frames += framesRun(c);
                }
        }
        return s + "dump\n";
    }
};

struct Shown {
    std::string placement;
    double at;
    bool rewarded;
};

std::vector<Shown> adsShown(const std::vector<json>& dumps) {
    std::vector<Shown> out;
    for (const auto& d : dumps)
        for (const auto& a : d["adsShown"])
            out.push_back(
                {a["placement"].get<std::string>(), a["at"].get<double>(), a["rewarded"].get<bool>()});
    return out;
}

std::string describe(const std::vector<Shown>& ads) {
    std::string s;
    for (const auto& a : ads) s += a.placement + "@" + std::to_string(a.at) + (a.rewarded ? "(video) " : " ");
    return s;
}

}  // namespace

TEST(AdPolicyScript, AFirstTenMinutesPlayMeetsNoUnaskedAdInTheFirstFiveAndOnePerFiveAfter) {
    // The review's play: food every half minute or so, photos (the first asks for storage), two
    // water changes, the back key twice, and once the gift box taken.
    Play play;
    for (int t = 20; t < 600; t += 35) play.at[t].push_back("click food");
    play.at[90] = {"click picture", "frames 2", "panel-click allow"};
    for (int t : {100, 330, 395, 500}) play.at[t].push_back("click picture");
    play.at[398].push_back("click gift");  // the offer after the photo at 395
    for (int t : {170, 450}) play.at[t] = {"click water", "frames 300", "panel-click close"};
    for (int t : {250, 580}) play.at[t] = {"key escape", "frames 30", "panel-click continue"};
    TempDir dir;
    auto lines = runScript(dir, {.lang = "en"}, play.script(600));
    ASSERT_EQ(lines.size(), 1u);
    auto ads = adsShown(lines);
    SCOPED_TRACE(describe(ads));

    // The one video is the one the gift box's tap asked for, a moment after the tap.
    const double giftTap = 398;
    int videos = 0, interstitials = 0;
    double last = -1e9;
    for (const auto& a : ads) {
        if (a.rewarded) {
            ++videos;
            EXPECT_EQ(a.placement, "game_win");
            EXPECT_NEAR(a.at, giftTap, 0.5) << "a video the player did not ask for";
        } else {
            ++interstitials;
            EXPECT_GE(a.at, 300.0) << a.placement << " within the first five minutes";
            EXPECT_GE(a.at - last, 300.0) << a.placement << " within five minutes of the ad before";
        }
        last = a.at;
    }
    EXPECT_EQ(videos, 1);
    // Ads still come: the first food after the five minutes shows its interstitial.
    ASSERT_GE(interstitials, 1);
    EXPECT_EQ(ads.front().placement, "level_win");
    EXPECT_LT(ads.front().at, 301.0);
}

TEST(AdPolicyScript, TheGiftBoxSaysWhatItGivesAndOpensTheVideoOnlyWhenTapped) {
    const std::string boot = std::string(kBoot) + "frames 60\n";
    auto args = [](const TempDir& dir, std::vector<std::string> extra = {}) {
        std::vector<std::string> all = {"--set", "permissions.storage=granted", "--set",
                                        "device.picturesPath=" + dir.path() + "/pictures"};
        all.insert(all.end(), extra.begin(), extra.end());
        return ScriptDevice{.lang = "en", .extra = all};
    };
    {
        // The photo is saved and said so at once; the gift box offers a treat, no video plays.
        TempDir dir;
        auto lines =
            runScript(dir, args(dir),
                      boot +
                          "click picture\nframes 90\ndump\n"
                          // taken: the video, then its end gives the treat
                          "click gift\nframes 2\ndump\nad-close\nframes 2\ndump\nframes 900\ndump\n");
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0]["ad"], nullptr);
        EXPECT_EQ(lines[0]["toasts"], json::array({"Photo saved to your gallery"}));
        EXPECT_EQ(lines[0]["offer"], (json{{"placement", "game_win"},
                                           {"title", "A treat for Hedgehog?"},
                                           {"body", "Tap to watch a short video"},
                                           {"shown", true}}));
        EXPECT_EQ(lines[1]["ad"], "game_win");
        EXPECT_EQ(lines[1]["offer"], nullptr);
        EXPECT_EQ(lines[2]["ad"], nullptr);
        EXPECT_EQ(lines[2]["toasts"], json::array({"Here comes a treat for Hedgehog!"}));
        EXPECT_EQ(lines[2]["pellets"], 1);
        // The pet eats its treat as it eats a pellet.
        EXPECT_EQ(lines[3]["pellets"], 0);
        EXPECT_EQ(lines[3]["hunger"], "80%");
    }
    {
        // Left alone it goes after its time; the cross puts it away; watch mode hides it meanwhile.
        TempDir dir;
        auto lines = runScript(dir, args(dir),
                               boot +
                                   "click picture\nframes 90\nadvance 14\ndump\nadvance 1.1\ndump\n"
                                   "click picture\nframes 90\nclick watch\nframes 2\ndump\nclick watch_end\n"
                                   "frames 2\ndump\nclick gift_close\nframes 2\ndump\n");
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0]["offer"]["shown"], true);
        EXPECT_EQ(lines[1]["offer"], nullptr);
        EXPECT_EQ(lines[2]["offer"]["shown"], false);
        EXPECT_EQ(lines[3]["offer"]["shown"], true);
        EXPECT_EQ(lines[4]["offer"], nullptr);
        for (const auto& l : lines) EXPECT_EQ(l["adsShown"], json::array()) << l["adsShown"];
    }
    {
        // A video the SDK cannot show is not offered; a video that fails to play says so.
        TempDir none, failing;
        auto notReady = runScript(none, args(none, {"--set", "ads.ready.game_win=false"}),
                                  boot + "click picture\nframes 90\ndump\n");
        ASSERT_EQ(notReady.size(), 1u);
        EXPECT_EQ(notReady[0]["offer"], nullptr);
        auto failed = runScript(failing, args(failing, {"--set", "ads.outcome.game_win=failed"}),
                                boot + "click picture\nframes 90\nclick gift\nframes 2\ndump\n");
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0]["toasts"],
                  json::array({"Photo saved to your gallery", "No video right now. Try again later"}));
        EXPECT_EQ(failed[0]["pellets"], 0);
    }
    {
        // Under review mode (no ads; a video counts as watched) the gift gives its treat at once.
        TempDir dir;
        auto lines = runScript(dir, args(dir, {"--review-mode"}),
                               boot + "click picture\nframes 90\ndump\nclick gift\nframes 2\ndump\n");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["offer"]["shown"], true);
        EXPECT_EQ(lines[1]["ad"], nullptr);
        EXPECT_EQ(lines[1]["adsShown"], json::array());
        EXPECT_EQ(lines[1]["toasts"], json::array({"Here comes a treat for Hedgehog!"}));
        EXPECT_EQ(lines[1]["pellets"], 1);
    }
    {
        // ads.photoOffer false keeps the publisher's flow: the video after every photo, the toast
        // at its end.
        TempDir dir;
        auto lines = runScript(dir, args(dir, {"--set", "ads.photoOffer=false"}),
                               boot + "click picture\nframes 90\ndump\nad-close\nframes 2\ndump\n");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["ad"], "game_win");
        EXPECT_EQ(lines[0]["offer"], nullptr);
        EXPECT_EQ(lines[0]["toasts"], json::array());
        EXPECT_EQ(lines[1]["toasts"], json::array({"Photo saved to your gallery"}));
    }
}

TEST(AdPolicyScript, TheGiftBoxSpeaksThePlayersLanguage) {
    struct Case {
        const char* lang;
        const char* title;
        const char* body;
    };
    const Case cases[] = {
        {"ja", "ハリネズミにおやつをあげる？", "タップして短い動画を見る"},
        {"en", "A treat for Hedgehog?", "Tap to watch a short video"},
        {"zh-Hant", "要給刺蝟點心嗎？", "點一下觀看短片"},
        {"zh-Hans", "要给刺猬点心吗？", "点一下观看短视频"},
        {"ko", "고슴도치에게 간식을 줄까요?", "눌러서 짧은 영상 보기"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        TempDir dir;
        auto lines = runScript(dir,
                               {.lang = c.lang,
                                .extra = {"--set", "permissions.storage=granted", "--set",
                                          "device.picturesPath=" + dir.path() + "/pictures"}},
                               std::string(kBoot) + "click picture\nframes 90\ndump\n");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["offer"]["title"], c.title);
        EXPECT_EQ(lines[0]["offer"]["body"], c.body);
    }
}

TEST(AdPolicyScript, ALaterSessionHasItsFirstMinuteAndTheLastAdOfTheSessionBeforeStillCounts) {
    TempDir dir;
    // The first session: the first food after its five minutes shows the interstitial (at 310 s).
    Play first;
    first.at[310] = {"press food", "frames 2", "ad-close"};
    auto one = runScript(dir, {.lang = "en"}, first.script(320));
    ASSERT_EQ(one.size(), 1u);
    auto ads = adsShown(one);
    ASSERT_EQ(ads.size(), 1u) << describe(ads);
    EXPECT_NEAR(ads[0].at, 310, 0.1);

    // Back 400 s after the first session began, so 90 s after its ad: its first minute shows
    // nothing, and then nothing until five minutes after that ad (215 s into this session).
    Play second;
    for (int t : {30, 70, 200}) second.at[t] = {"press food"};
    second.at[216] = {"press food", "frames 2", "ad-close"};
    auto two = runScript(dir, {.clock = "2024-01-01T00:06:40Z", .lang = "en"}, second.script(230, false));
    ASSERT_EQ(two.size(), 1u);
    ads = adsShown(two);
    ASSERT_EQ(ads.size(), 1u) << describe(ads);
    EXPECT_NEAR(ads[0].at, 216, 0.1);

    // A day later: one minute of peace, then the food's interstitial again.
    Play third;
    third.at[30] = {"press food"};
    third.at[61] = {"press food", "frames 2", "ad-close"};
    auto three = runScript(dir, {.clock = "2024-01-02T00:10:00Z", .lang = "en"}, third.script(70, false));
    ASSERT_EQ(three.size(), 1u);
    ads = adsShown(three);
    ASSERT_EQ(ads.size(), 1u) << describe(ads);
    EXPECT_NEAR(ads[0].at, 61, 0.1);
}
