// The publisher SDK stand-in driven through the game's SDK layer: ads by readiness and outcome,
// the sound around them, permissions remembered across runs, configuration, dialogs, toasts,
// pages and the events log.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"
#include "platform/StandInWorld.h"
#include "shell/kel/ADManager.h"
#include "shell/kel/CoreManager.h"
#include "shell/kel/PayManager.h"
#include "shell/kel/TjManager.h"
#include "shell/kel/ToolManager.h"

using Kel::ADResult;
using nlohmann::json;

namespace {

// Finds a button by panel name and object name, or gives null. Callers click the result unchecked,
// so the frame that opens the panel must be stepped first.
engine::Button* buttonIn(engine::World& world, const std::string& panel, const std::string& name) {
    for (auto* marker : world.findAll<engine::PanelMarker>())
        if (marker->panelName == panel)
            if (auto* o = marker->object().findDescendant(name)) return o->getComponent<engine::Button>();
    return nullptr;
}

// Names of the panels now in the world. Tests compare the whole list, so an unexpected extra panel
// fails them too.
std::vector<std::string> openPanels(engine::World& world) {
    std::vector<std::string> out;
    for (auto* marker : world.findAll<engine::PanelMarker>()) out.push_back(marker->panelName);
    return out;
}

// One row of the table below: the settings, the placement asked for, whether an ad comes up, and
// the result the game must get.
struct AdCase {
    std::string name;
    json settings;
    std::string placement;
    bool overlay;  // a full-screen ad the player closes
    ADResult result;
};

}  // namespace

TEST(PublisherSdk, AdsFollowTheirConfiguredReadinessAndOutcome) {
    engine::ScopedLogSilencer quiet;
    const std::vector<AdCase> cases = {
        {"defaults", json::object(), "level_win", true, ADResult::Success},
        {"failed", {{"ads", {{"outcome.level_win", "failed"}}}}, "level_win", false, ADResult::Failed},
        {"notready outcome",
         {{"ads", {{"outcome.level_fail", "notready"}}}},
         "level_fail",
         false,
         ADResult::NotReady},
        {"not ready", {{"ads", {{"ready.game_win", false}}}}, "game_win", false, ADResult::NotReady},
        {"other placement unaffected",
         {{"ads", {{"ready.game_win", false}}}},
         "level_win",
         true,
         ADResult::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own world and data folder, so no ad or setting carries over. The
        // frequency cap is off because its first delay would otherwise hold back an interstitial
        // asked for this early.
        StandInWorld w(adCapOff(c.settings));
        engine::WorldScope running{*w.world};
        std::vector<ADResult> results;
        Kel::ADManager::Instance()->OpenAd(c.placement,
                                           [&](ADResult r, const Kel::ADParam*) { results.push_back(r); });
        w.step();
        // An ad comes up just in the cases that end in Success. In the others the result has
        // already arrived after this one frame, without anything to close.
        EXPECT_EQ(w.sdk().shownAd().has_value(), c.overlay);
        if (c.overlay) {
            EXPECT_EQ(*w.sdk().shownAd(), c.placement);
            EXPECT_TRUE(results.empty()) << "the result comes when the player closes the ad";
            // The game's sound is paused while the ad is up and must be running again once it is
            // closed, which the check after this block covers for each case.
            EXPECT_TRUE(w.audio.paused());
            ASSERT_TRUE(w.sdk().closeShownAd());
            w.step();
        }
        // Exactly one result per request: neither a lost callback nor a second one passes.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.result);
        EXPECT_FALSE(w.audio.paused());
        EXPECT_FALSE(w.sdk().shownAd());
        // Separates the two ways to NotReady. With ready.game_win false the game never calls
        // openAd; with the outcome "notready" it does call and is refused. The check goes by the
        // case's name, so renaming "not ready" means changing it here as well.
        bool asked = false;
        for (const auto& call : w.sdk().calls()) asked = asked || call.method == "openAd";
        EXPECT_EQ(asked, c.name != "not ready") << "a position that is not ready is never opened";
    }
}

TEST(PublisherSdk, FullScreenAdClosesByItsButtonOrByItselfAndBannerAndCardsAreDrawn) {
    engine::ScopedLogSilencer quiet;
    // The ad closes itself after three seconds. The first one is closed by its button after a
    // single frame, so that limit matters just for the second.
    StandInWorld w(adCapOff(json{{"ads", {{"autoCloseSeconds", 3}}}}), std::nullopt, 1080, 1920);
    engine::WorldScope running{*w.world};
    std::vector<std::string> names;
    auto* ad = Kel::ADManager::Instance();
    ad->OpenAd("game_win", [&](ADResult r, const Kel::ADParam* p) {
        if (r == ADResult::Success) names.push_back(p->adName);
    });
    w.step();
    engine::Object* overlay = w.world->findObject("SdkAdOverlay");
    ASSERT_NE(overlay, nullptr);
    // The card's picture tells the kinds apart: game_win is a rewarded video, level_win an
    // interstitial.
    EXPECT_EQ(overlay->findDescendant("card")->getComponent<engine::Image>()->sprite, "Sprites/Ads/rewarded");
    auto* close = overlay->findDescendant("close")->getComponent<engine::Button>();
    // The dim layer keeps taps from the game below; the close button is the way out.
    engine::Rect closeRect = close->object().getComponent<engine::UIRect>()->rect();
    // A point four units inside the button's corner must hit the close button itself, which shows
    // that the dim layer does not cover it.
    EXPECT_EQ(engine::ui::buttonAt(*w.world, {closeRect.x + 4, closeRect.y + 4}), close);
    close->click();
    w.step();
    EXPECT_EQ(names, (std::vector<std::string>{"game_win"}));
    EXPECT_EQ(w.world->findObject("SdkAdOverlay"), nullptr);

    ad->OpenAd("level_win", [&](ADResult r, const Kel::ADParam* p) {
        if (r == ADResult::Success) names.push_back(p->adName);
    });
    w.step();
    EXPECT_EQ(
        w.world->findObject("SdkAdOverlay")->findDescendant("card")->getComponent<engine::Image>()->sprite,
        "Sprites/Ads/interstitial");
    // With the frame above, 121 frames or about 2.02 s have gone by, so the ad is still up. The 61
    // after that make 182, about 3.03 s, past the limit.
    w.step(60 * 2);
    EXPECT_TRUE(w.sdk().shownAd());
    w.step(61);
    EXPECT_FALSE(w.sdk().shownAd());
    // Closing and answering are separate steps: one more frame is given for the result to reach
    // the callback.
    w.step();
    EXPECT_EQ(names.back(), "level_win");

    ad->OpenAd("banner");
    w.step();
    EXPECT_TRUE(w.sdk().bannerShown());
    ad->CloseAd("banner");
    w.step();
    EXPECT_FALSE(w.sdk().bannerShown());

    // A canvas of the test's own that fills the screen, so the slot's rectangle is simply its
    // offset and size: 10, 20, 100 by 50.
    engine::Object& canvas = w.world->createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::UIRect>().setStretch();
    auto& slot = w.world->createObject("slot", &canvas.transform())
                     .addComponent<engine::UIRect>()
                     .setFixed({0, 0}, {10, 20}, {100, 50}, {0, 0});
    ad->OpenYsAd(slot, "load_msg");
    // A copy of the cards, taken without stepping a frame: the card is there as soon as OpenYsAd
    // returns. After CloseAd the list is fetched anew.
    auto cards = w.sdk().cards();
    // Checked first because operator[] on the next line would add an empty entry for a missing
    // key.
    ASSERT_EQ(cards.count("load_msg"), 1u);
    EXPECT_EQ(cards["load_msg"], (engine::Rect{10, 20, 100, 50})) << "drawn where the game asked";
    ad->CloseAd("load_msg");
    EXPECT_TRUE(w.sdk().cards().empty());
}

TEST(PublisherSdk, TheFrequencyCapEndsExactlyAtItsSeconds) {
    // Nothing before ads.firstDelaySeconds, then one interstitial per ads.minIntervalSeconds: one
    // asked for exactly that long after the last is shown, half a second sooner it is not. The
    // clock moves in half seconds, so the times are exact.
    engine::ScopedLogSilencer quiet;
    // Sixty seconds to close by itself is longer than the whole test, so an ad goes only when the
    // helper closes it.
    StandInWorld w(
        json{{"ads", {{"firstDelaySeconds", 2}, {"minIntervalSeconds", 4}, {"autoCloseSeconds", 60}}}});
    engine::WorldScope running{*w.world};
    auto now = [&] { return w.world->time().realtimeSinceStartup; };
    // Asks for an interstitial now: whether it was shown (and closed again) or answered as not ready.
    auto shown = [&] {
        // The ad is up, or not, as soon as OpenAd returns, so no frame is needed to find out. The
        // result must then agree: Success if it was shown, NotReady if not.
        std::vector<ADResult> results;
        Kel::ADManager::Instance()->OpenAd("level_win",
                                           [&](ADResult r, const Kel::ADParam*) { results.push_back(r); });
        bool up = w.sdk().shownAd().has_value();
        if (up) w.sdk().closeShownAd();
        // A frame of zero length delivers the answer without moving the time, so asking does not
        // disturb the half-second steps.
        w.step(1, 0);  // the answer arrives
        EXPECT_EQ(results, std::vector<ADResult>{up ? ADResult::Success : ADResult::NotReady});
        return up;
    };
    // Three steps make 1.5 s, short of the 2 s delay; the next one makes exactly 2. Halves are
    // exact in binary, so the times can be compared with ==.
    w.step(3, 0.5);
    ASSERT_EQ(now(), 1.5);
    EXPECT_FALSE(shown()) << "within the first delay";
    w.step(1, 0.5);
    EXPECT_TRUE(shown()) << "at the first delay's end";
    const double last = now();
    // Seven steps after the ad at 2 s it is 5.5 s, 3.5 into an interval of 4. The refused request
    // must not restart the interval, as the one at 6 s is shown.
    w.step(7, 0.5);
    ASSERT_EQ(now() - last, 3.5);
    EXPECT_FALSE(shown()) << "half a second before the interval is over";
    w.step(1, 0.5);
    ASSERT_EQ(now() - last, 4.0);
    EXPECT_TRUE(shown()) << "exactly the interval after the last one";
}

namespace {

// One session of the stand-in on a data folder, begun at 2024-01-01 00:00 by the wall clock: asks
// for a placement at chosen seconds of the session (steps of half a second, so the times are exact)
// and says whether it was shown.
struct Session {
    // Declared before running, which needs the world to exist and is destroyed ahead of it.
    StandInWorld w;
    engine::WorldScope running{*w.world};
    // `shift` moves the wall clock once the session has begun, so the ads it shows are stamped that
    // much earlier or later for the sessions after it.
    Session(const json& settings, const std::filesystem::path& dir, double shift = 0) : w(settings, dir) {
        // Just the wall clock moves; the session's own seconds still count from zero. It must come
        // after the world is built, which starts the clock at 2024-01-01 each time.
        if (shift != 0) w.clock.advance(shift);
    }
    double now() const { return w.world->time().realtimeSinceStartup; }
    // Runs to `second` of the session, asks for `placement` and closes it again if it is shown.
    bool shownAt(double second, const std::string& placement = "level_win") {
        while (now() < second) w.step(1, 0.5);
        // Fails if the session is already past that second, so requests must be made in rising
        // order and at multiples of half a second.
        EXPECT_EQ(now(), second);
        bool done = false;
        Kel::ADManager::Instance()->OpenAd(placement, [&](ADResult, const Kel::ADParam*) { done = true; });
        bool up = w.sdk().shownAd().has_value();
        if (up) w.sdk().closeShownAd();
        w.step(1, 0);
        // The result itself is not looked at, but some answer must have come within this one
        // frame, whether the ad was shown or refused.
        EXPECT_TRUE(done);
        return up;
    }
};

}  // namespace

// Four sessions share a folder, each leaving the time of its last ad to the next. All start from
// the same wall time, and the shifts decide how far apart they seem.
TEST(PublisherSdk, TheFirstSessionWaitsLongerThanALaterOneAndTheLastAdCountsAcrossSessions) {
    engine::ScopedLogSilencer quiet;
    const json settings = {{"ads",
                            {{"firstDelaySeconds", 10},
                             {"sessionDelaySeconds", 4},
                             {"minIntervalSeconds", 20},
                             {"autoCloseSeconds", 600}}}};
    TempDir dir("adpolicy");
    {
        // The first session on the folder: nothing in its first ten seconds but the video the
        // player asks for, which is never held back and counts as the last ad for the interval.
        Session first(settings, dir.dir(), -3600);
        EXPECT_TRUE(first.w.sdk().adPolicy().firstSession());
        // Shown at second 1 although the first delay is 10, since game_win is the video the player
        // asks for.
        EXPECT_TRUE(first.shownAt(1, "game_win"));
        EXPECT_FALSE(first.shownAt(9.5));
        // At 20.5 the ten-second delay is long over, but just 19.5 s have passed since the video
        // at 1. At 21 the full 20 have, and the ad is shown. Its stamp is an hour early, 23:00:21
        // the day before.
        EXPECT_FALSE(first.shownAt(20.5));
        EXPECT_TRUE(first.shownAt(21));
    }
    {
        // An hour after those ads: a later session waits its own four seconds only. Its ad is
        // stamped 6 s before the next session begins.
        Session later(settings, dir.dir(), -10);
        EXPECT_FALSE(later.w.sdk().adPolicy().firstSession());
        EXPECT_FALSE(later.shownAt(3.5));
        // The clock was set back ten seconds, to 23:59:50, so this ad is stamped 23:59:54.
        EXPECT_TRUE(later.shownAt(4));
    }
    {
        // Back 6 s after that ad: the interval runs on from it, 14 s more. This one's ad is stamped
        // 14 s after the next session begins.
        Session soon(settings, dir.dir());
        // At 4 s the session's delay is over, but the last ad was 6 + 4 = 10 s ago. At 13.5 it is
        // 19.5, still short, and at 14 exactly 20. This ad is stamped 00:00:14.
        EXPECT_FALSE(soon.shownAt(4));
        EXPECT_FALSE(soon.shownAt(13.5));
        EXPECT_TRUE(soon.shownAt(14));
    }
    {
        // A clock set back before the last ad says nothing of how long ago it was: only the delay.
        Session setBack(settings, dir.dir());
        EXPECT_FALSE(setBack.shownAt(3.5));
        // At second 4 the clock says 00:00:04, ten seconds before the stored stamp. Counting the
        // interval from that stamp would hold ads back until second 34.
        EXPECT_TRUE(setBack.shownAt(4));
    }
    // Read once the four sessions have been torn down and before the fifth begins, hence the count
    // of 4.
    std::ifstream in(dir.dir() / "sdk-ads.json");
    json state = json::parse(in);
    EXPECT_EQ(state["sessions"], 4);
    EXPECT_TRUE(state["lastFullScreenAd"].is_number());

    // A later session never waits longer than the first one: 0 there turns every delay off, and with
    // the interval at 0 too nothing is held back at all.
    Session off(json{{"ads", {{"firstDelaySeconds", 0}, {"minIntervalSeconds", 0}}}}, dir.dir());
    EXPECT_TRUE(off.shownAt(0.5));
    EXPECT_TRUE(off.shownAt(1));
}

TEST(PublisherSdk, AnUnreadableAdPolicyFileIsSetAsideAndTheSessionCountsAsTheFirst) {
    engine::ScopedLogSilencer quiet;
    TempDir dir("adpolicy");
    std::ofstream(dir.dir() / "sdk-ads.json") << "{not json";
    // Empty settings, with the cap left on, so the default delay is what the two requests below
    // measure: refused at 299.5 s, shown at 300.
    Session s(json::object(), dir.dir());
    EXPECT_TRUE(s.w.sdk().adPolicy().firstSession());
    EXPECT_TRUE(std::filesystem::exists(dir.dir() / "sdk-ads.json.bad"));
    // The five minutes of a first session.
    EXPECT_FALSE(s.shownAt(299.5));
    EXPECT_TRUE(s.shownAt(300));
}

// Two runs on one folder. The first goes through the prompt and the player's answer; the second
// must answer from what was stored.
TEST(PublisherSdk, StoragePermissionIsAskedOnceAndRememberedAcrossRuns) {
    engine::ScopedLogSilencer quiet;
    const std::string storage = "android.permission.WRITE_EXTERNAL_STORAGE";
    TempDir folder("permission");
    auto dir = folder.dir();
    {
        StandInWorld w(json::object(), dir);
        engine::WorldScope running{*w.world};
        auto* core = Kel::CoreManager::Instance();
        // Never asked counts as not granted.
        EXPECT_FALSE(core->GrantedPermission(storage));
        std::vector<bool> answers;
        core->RequestPermission({storage}, [&](bool granted, const Kel::Permission& p) {
            answers.push_back(granted);
            ASSERT_EQ(p.list.size(), 1u);
            EXPECT_EQ(p.list[0].permission, storage);
        });
        w.step();
        EXPECT_EQ(openPanels(*w.world), (std::vector<std::string>{"permission"}));
        // The prompt is up but nothing has been pressed, so the game has no answer yet.
        EXPECT_TRUE(answers.empty());
        buttonIn(*w.world, "permission", "allow")->click();
        w.step(2);
        EXPECT_EQ(answers, (std::vector<bool>{true}));
        EXPECT_TRUE(openPanels(*w.world).empty());
        EXPECT_TRUE(core->GrantedPermission(storage));
    }
    {
        StandInWorld w(json::object(), dir);
        engine::WorldScope running{*w.world};
        // Read before any request is made in this run, so the value comes from the folder and not
        // from a new answer.
        EXPECT_EQ(w.sdk().rememberedPermission(storage), "granted");
        EXPECT_TRUE(Kel::CoreManager::Instance()->GrantedPermission(storage));
        std::vector<bool> answers;
        Kel::CoreManager::Instance()->RequestPermission(
            {storage}, [&](bool g, const Kel::Permission&) { answers.push_back(g); });
        w.step(2);
        EXPECT_EQ(answers, (std::vector<bool>{true})) << "answered from memory without a prompt";
        EXPECT_FALSE(w.sdk().permissionPromptShown());
    }
}

TEST(PublisherSdk, PermissionSettingDecidesWithoutAPromptAndDenyIsRemembered) {
    engine::ScopedLogSilencer quiet;
    const std::string storage = "android.permission.WRITE_EXTERNAL_STORAGE";
    // Each mode gets a world with a fresh folder, so the answer comes from the setting and not
    // from an earlier run.
    for (std::string mode : {"granted", "denied"}) {
        StandInWorld w(json{{"permissions", {{"storage", mode}}}});
        engine::WorldScope running{*w.world};
        std::vector<bool> answers;
        Kel::CoreManager::Instance()->RequestPermission(
            {storage}, [&](bool g, const Kel::Permission&) { answers.push_back(g); });
        w.step();
        EXPECT_FALSE(w.sdk().permissionPromptShown());
        EXPECT_EQ(answers, (std::vector<bool>{mode == "granted"}));
        EXPECT_EQ(Kel::CoreManager::Instance()->GrantedPermission(storage), mode == "granted");
    }
    StandInWorld w;
    engine::WorldScope running{*w.world};
    std::vector<bool> answers;
    // Asks and steps one frame. The first time that just opens the prompt and adds no answer; the
    // second time the remembered denial is the answer.
    auto ask = [&] {
        Kel::CoreManager::Instance()->RequestPermission(
            {storage}, [&](bool g, const Kel::Permission&) { answers.push_back(g); });
        w.step();
    };
    ask();
    buttonIn(*w.world, "permission", "deny")->click();
    w.step();
    ask();
    // One false from the deny button and one from memory. A denial is kept like a grant, so the
    // player is not prompted again.
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_FALSE(w.sdk().permissionPromptShown());
    std::ifstream state(w.sdk().stateFile());
    EXPECT_EQ(json::parse(state)["permissions"][storage], "denied");
}

TEST(PublisherSdk, ConfigurationSwitchesAndContactValuesComeFromSettings) {
    engine::ScopedLogSilencer quiet;
    {
        StandInWorld w;
        engine::WorldScope running{*w.world};
        auto* core = Kel::CoreManager::Instance();
        EXPECT_EQ(core->GetConfigValue("jg"), "40");
        EXPECT_EQ(core->GetConfigValue("hthd"), "5");
        // An unknown key gives an empty string, not an error.
        EXPECT_EQ(core->GetConfigValue("missing"), "");
        EXPECT_EQ(core->GetCustomSwitch("vlogo"), "1");
        EXPECT_EQ(core->getConfigFenloValue("Email"), "support@hoglet.example");
        EXPECT_EQ(core->getConfigFenloValue("QQ"), "123456");
        EXPECT_FALSE(Kel::PayManager::Instance()->IsSupportExit());
        std::vector<bool> fetched;
        // The callback is set before the fetch it reports on. The result comes a frame after
        // InitGameConfig, never from inside the call.
        core->SetOnNewConfigFectched([&](bool ok) { fetched.push_back(ok); });
        core->InitGameConfig(1);
        EXPECT_TRUE(fetched.empty()) << "the answer comes in the next frame";
        w.step();
        EXPECT_EQ(fetched, (std::vector<bool>{true}));
    }
    {
        StandInWorld w(json{{"sdk",
                             {{"config", {{"jg", 90}}},
                              {"configResult", "1"},
                              {"customSwitches", {{"vlogo", "0"}}},
                              {"supportExit", true}}}});
        engine::WorldScope running{*w.world};
        auto* core = Kel::CoreManager::Instance();
        // The setting is the number 90, but the game reads configuration values as text.
        EXPECT_EQ(core->GetConfigValue("jg"), "90");
        EXPECT_EQ(core->GetConfigValue("hthd"), "") << "a configured table replaces the default one";
        EXPECT_EQ(core->GetCustomSwitch("vlogo"), "0");
        EXPECT_TRUE(Kel::PayManager::Instance()->IsSupportExit());
        std::vector<bool> fetched;
        core->SetOnNewConfigFectched([&](bool ok) { fetched.push_back(ok); });
        core->InitGameConfig(1);
        w.step();
        // A configResult of "1" reports the fetch as failed, where the defaults above gave true.
        // The configured values can be read all the same.
        EXPECT_EQ(fetched, (std::vector<bool>{false}));
    }
}

TEST(PublisherSdk, DialogsToastsPagesAndExit) {
    engine::ScopedLogSilencer quiet;
    StandInWorld w(json{{"activity", {{"reviewMode", true}}}});
    engine::WorldScope running{*w.world};
    Kel::CoreManager::Instance()->ShowYXDebugDialog();
    w.step();
    EXPECT_EQ(openPanels(*w.world), (std::vector<std::string>{"sdkdebug"}));
    // The dialog lists the switches in force, so the review mode set in the activity settings must
    // appear in its text.
    std::string listed =
        w.world->findObject("SdkDebugDialog")->findDescendant("switches")->getComponent<engine::Text>()->text;
    EXPECT_NE(listed.find("review mode (IsPingCe): on"), std::string::npos) << listed;
    buttonIn(*w.world, "sdkdebug", "close")->click();
    w.step();
    EXPECT_TRUE(openPanels(*w.world).empty());

    Kel::ToolManager::Instance()->ShowToast("照片成功保存到相册");
    w.step();
    EXPECT_NE(w.world->findObject("SdkToast"), nullptr);
    // takeToasts hands over the texts and empties the list, so the second call finds nothing,
    // although the toast itself is still on screen.
    EXPECT_EQ(w.sdk().takeToasts(), (std::vector<std::string>{"照片成功保存到相册"}));
    EXPECT_TRUE(w.sdk().takeToasts().empty());
    // With the frame above this makes 131 frames, about 2.2 s.
    w.step(130);
    EXPECT_EQ(w.world->findObject("SdkToast"), nullptr) << "a toast goes after about two seconds";

    Kel::CoreManager::Instance()->OpenPrivacyPolicy();
    Kel::CoreManager::Instance()->OpenUserAgreementByWeb();
    // Both pages reach the browser during the calls themselves, without a frame in between.
    ASSERT_EQ(w.browser.opened.size(), 2u);
    for (const auto& url : w.browser.opened) {
        ASSERT_EQ(url.rfind("file://", 0), 0u);
        EXPECT_TRUE(std::filesystem::is_regular_file(url.substr(7))) << url;
    }

    Kel::PayManager::Instance()->OpenExitGame();
    w.step();
    EXPECT_EQ(openPanels(*w.world), (std::vector<std::string>{"sdkexit"}));
    // Closing the dialog leaves the game running. It has to be opened again for the exit button,
    // whose click requests the quit at once, without another frame.
    buttonIn(*w.world, "sdkexit", "close")->click();
    w.step();
    EXPECT_FALSE(w.world->quitRequested());
    Kel::PayManager::Instance()->OpenExitGame();
    w.step();
    buttonIn(*w.world, "sdkexit", "exit")->click();
    EXPECT_TRUE(w.world->quitRequested());
}

TEST(PublisherSdk, EventsAreAppendedToTheLogAsJsonLines) {
    engine::ScopedLogSilencer quiet;
    StandInWorld w;
    engine::WorldScope running{*w.world};
    auto* tj = Kel::TjManager::Instance();
    tj->TJCustomEvent("app_home_show");
    tj->TJCustomEvent("ad_video_ready", {{"ad_pos", "game_win"}});
    tj->StartLevel("0");
    ASSERT_EQ(w.sdk().events().size(), 3u);
    // Read while the world is still alive: events must be in the file as they happen, not just at
    // shutdown.
    std::ifstream in(w.sdk().eventsFile());
    std::vector<json> lines;
    // Each line is parsed by itself, so an event spread over several lines would make the parser
    // throw.
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["method"], "TJCustomEvent");
    EXPECT_EQ(lines[0]["args"], json::array({"app_home_show"}));
    // The log keeps an event's attributes in a field of their own, while the recorded call below
    // has them as its second argument.
    EXPECT_EQ(lines[1]["attributes"], (json{{"ad_pos", "game_win"}}));
    EXPECT_EQ(lines[2]["method"], "startLevel");
    // No frame has been stepped, so the clock still shows the instant the event was stamped with
    // and the two can be compared exactly.
    EXPECT_EQ(engine::parseIso8601(lines[2]["time"].get<std::string>()), w.clock.now()) << lines[2].dump();

    auto calls = w.sdk().takeCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].toJson(),
              (json{{"method", "TJCustomEvent"}, {"args", {"ad_video_ready", {{"ad_pos", "game_win"}}}}}));
    // takeCalls empties the record, so a test can look at what was called since it last asked.
    EXPECT_TRUE(w.sdk().takeCalls().empty());
}

TEST(PublisherSdk, AMethodTheBridgeDoesNotHaveIsRecordedWarnedAboutAndAnswersNothing) {
    engine::ScopedLogSilencer quiet;
    // Cleared so that the warning looked for below can only come from this test.
    engine::Log::clear();
    StandInWorld w;
    engine::WorldScope running{*w.world};
    // Calls the bridge directly, as the game's SDK layer is not what is tested here.
    engine::BridgeValue answer = w.sdk().call("openShop", {std::string("gems")});
    // std::monostate stands for no answer. The call is still recorded with its arguments, so a
    // missing method shows up in the record as well as in the log.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(answer));
    ASSERT_FALSE(w.sdk().calls().empty());
    EXPECT_EQ(w.sdk().calls().back().toJson(), (json{{"method", "openShop"}, {"args", {"gems"}}}));
    EXPECT_TRUE(
        engine::logContains(engine::LogLevel::Warning, "publisher SDK stand-in: no method \"openShop\""));
    // Names are matched exactly: a method differing only in case is not the same method.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(w.sdk().call("IsAdReady", {std::string("game_win")})));
    // Spelled exactly, the same question gets a real bool; std::get would throw on any other kind
    // of answer.
    EXPECT_TRUE(std::get<bool>(w.sdk().call("isAdReady", {std::string("game_win")})));
}
