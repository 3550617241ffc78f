// The SDK layer against a scripted Android side: managers, bridge set-up, ads and their results,
// permissions, configuration, native-ad rectangles and analytics events.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/ui/UI.h"
#include "shell/KelTestBridge.h"
#include "shell/TJ.h"
#include "shell/kel/ADManager.h"
#include "shell/kel/AndroidBridge.h"
#include "shell/kel/CoreManager.h"
#include "shell/kel/PayManager.h"
#include "shell/kel/TjManager.h"
#include "shell/kel/ToolManager.h"

using engine::BridgeValue;
using Kel::ADResult;

namespace {

// The tests call the Kel managers and TJ, then check which SDK methods the scripted bridge in
// KelWorld recorded, with their arguments and order. What the SDK returns is set beforehand in
// bridge.answers under the method's name. Results travel the other way as text: a test either
// posts a message to a manager by object and method name and steps the world, or calls the
// manager's method directly. Outcome and recordInto keep what an ad callback received. KelTest
// supplies a world per test, and tests that need several worlds reset the fixture's one before
// they build their own.
struct Outcome {
    int calls = 0;
    // Starts as Success, so this field alone cannot tell a delivered success from no call at all;
    // check calls as well.
    ADResult result = ADResult::Success;
    bool hadParam = false;
    std::string adName;
};

// The callback keeps a reference to the Outcome, so the Outcome must outlive the registration or
// the registration must be cleared without being called.
Kel::ADCallback recordInto(Outcome& o) {
    return [&o](ADResult r, const Kel::ADParam* p) {
        ++o.calls;
        o.result = r;
        // A null parameter is a valid case: the immediate NotReady answer carries none, while a
        // result message does.
        o.hadParam = p != nullptr;
        if (p) o.adName = p->adName;
    };
}

class KelTest : public ::testing::Test {
protected:
    // SetUp runs after the members are built, so lines logged while the world was created are
    // dropped before the test body starts.
    void SetUp() override { engine::Log::clear(); }
    // Comes first among the members, so it covers both the creation and the destruction of the
    // world. Silenced lines can still be found with logContains.
    engine::ScopedLogSilencer quiet;
    KelWorld kw;
    // Needs kw.world, so it has to stay below kw.
    engine::WorldScope running{*kw.world};
};

}  // namespace

TEST_F(KelTest, ManagersLiveOnObjectsNamedAfterTheirClassAndSurviveLoads) {
    auto* core = Kel::CoreManager::Instance();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->name(), "CoreManager");
    EXPECT_EQ(core->mTag, "Core");
    EXPECT_TRUE(core->object().keptAcrossLoads());
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "Instance Name: CoreManager"));
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "AssemblyCreate Core"));
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "AssemblyCreate platform=ANDROID"));
    EXPECT_EQ(Kel::ADManager::Instance()->name(), "ADManager");
    EXPECT_EQ(Kel::PayManager::Instance()->mTag, "Pay");
    EXPECT_EQ(Kel::TjManager::Instance()->mTag, "Tj");
    EXPECT_EQ(Kel::ToolManager::Instance()->mTag, "Tool");

    kw.world->loadSceneNow("empty");
    // The same pointer and a count of one together show that the manager survived the load and
    // that no second one was created beside it.
    EXPECT_EQ(Kel::CoreManager::Instance(), core);
    EXPECT_EQ(kw.world->findAll<Kel::CoreManager>().size(), 1u);
}

TEST_F(KelTest, ADestroyedManagerIsGoneForThatWorldOnlyAndTwoInASceneAreAnError) {
    auto* tool = Kel::ToolManager::Instance();
    kw.world->destroy(tool->object());
    kw.step();
    EXPECT_TRUE(Kel::ToolManager::applicationIsQuitting());
    // Once its manager has been destroyed, Instance() answers null in this world instead of
    // creating a replacement, so callers at shutdown have to expect null.
    EXPECT_EQ(Kel::ToolManager::Instance(), nullptr);

    // A new run of the game (a new world, likely at the same address) has its managers again.
    kw.world.reset();
    KelWorld next;
    engine::WorldScope runningNext{*next.world};
    auto* again = Kel::ToolManager::Instance();
    ASSERT_NE(again, nullptr);
    // The quitting state belongs to the world that lost its manager; in the new world Instance()
    // creates one and the flag reads false.
    EXPECT_FALSE(Kel::ToolManager::applicationIsQuitting());

    // Two placed by hand: the first is used, with the error line.
    next.world->destroy(again->object());
    next.step();
    next.world.reset();
    KelWorld third;
    engine::WorldScope runningThird{*third.world};
    // Added directly to an object with another name, without going through Instance(), which then
    // has to find what is already in the scene.
    auto& a = third.world->createObject("one").addComponent<Kel::PayManager>();
    third.world->createObject("two").addComponent<Kel::PayManager>();
    // Cleared after both components exist, so the error line must come from the Instance() call
    // that finds two.
    engine::Log::clear();
    Kel::PayManager* found = Kel::PayManager::Instance();
    EXPECT_EQ(found, &a);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "More than 1!"));
    // A manager placed by hand still reaches the SDK.
    third.bridge.answers["isSupportExit"] = true;
    EXPECT_TRUE(found->IsSupportExit());
}

TEST_F(KelTest, BridgeSetUpFallsBackAndWithoutAnActivityMakesNoCall) {
    // One row describes what the Android side offers and what must follow: the bridge classes it
    // can find, whether there is an activity, where the call lands, and which log lines appear.
    struct Case {
        std::vector<std::string> classes;
        bool activity;
        std::string expectTarget;  // where "showToast" goes; "" = nowhere
        std::vector<std::string> warnings;
        bool error;
    };
    // The targets are tried in order: the game's own bridge class, the fallback class, then the
    // activity itself. Each class that is not found costs one warning, so the third row expects
    // two. Without an activity nothing is called, even though the class in the last row could be
    // found.
    const std::vector<Case> cases = {
        {{"com.tarnell.game.AndroidBridge"}, true, "com.tarnell.game.AndroidBridge", {}, false},
        {{Kel::AndroidBridge::kFallbackBridgeClass},
         true,
         Kel::AndroidBridge::kFallbackBridgeClass,
         {"AndroidBridge:OnsingletonInit can't find 'com.tarnell.game.AndroidBridge'"},
         false},
        {{},
         true,
         "activity",
         {"AndroidBridge:OnsingletonInit can't find 'com.tarnell.game.AndroidBridge'",
          std::string("AndroidBridge:OnsingletonInit can't find '") +
              Kel::AndroidBridge::kFallbackBridgeClass + "'"},
         false},
        {{"com.tarnell.game.AndroidBridge"}, false, "", {}, true},
    };
    // The fixture's world goes first, since each row builds a world of its own.
    kw.world.reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectTarget.empty() ? "no activity" : c.expectTarget);
        KelWorld w;
        engine::WorldScope runningW{*w.world};
        // The bridge is scripted before the first manager is used, because the set-up happens at
        // that first use.
        w.bridge.classes = c.classes;
        w.bridge.activity = c.activity;
        engine::Log::clear();
        Kel::ToolManager::Instance()->ShowToast("hi");
        if (c.expectTarget.empty()) {
            EXPECT_TRUE(w.bridge.calls.empty());
        } else {
            // Stops this test when the count is wrong, as the next lines index calls[0].
            ASSERT_EQ(w.bridge.calls.size(), 1u);
            EXPECT_EQ(w.bridge.calls[0].target, c.expectTarget);
            EXPECT_EQ(w.bridge.calls[0].method, "showToast");
            EXPECT_EQ(std::get<std::string>(w.bridge.calls[0].args.at(0)), "hi");
        }
        for (const auto& warning : c.warnings)
            EXPECT_TRUE(engine::logContains(engine::LogLevel::Warning, warning));
        // Comparing with c.error checks both directions: the line must appear without an activity
        // and must be absent in the other rows.
        EXPECT_EQ(engine::logContains(engine::LogLevel::Error, "AndroidManger curActivity is null !"),
                  c.error);
        if (!c.activity) {
            // The set-up is tried again at the next use and succeeds once the activity exists.
            w.bridge.activity = true;
            Kel::ToolManager::Instance()->ShowToast("again");
            // One call and not two: the "hi" from before the activity existed was dropped, not
            // kept for later.
            EXPECT_EQ(w.bridge.count("showToast"), 1);
        }
    }
}

TEST_F(KelTest, OpenAdAsksReadinessOpensBannerRegardlessAndAnswersNotReadyAtOnce) {
    auto* ad = Kel::ADManager::Instance();
    kw.bridge.answers["isAdReady"] = false;

    ad->OpenAd("banner");
    // The readiness question is still asked for the banner, but its answer of false does not stop
    // the opening.
    EXPECT_EQ(kw.bridge.methods(), (std::vector<std::string>{"isAdReady", "openAd"}));
    EXPECT_FALSE(kw.audio.paused()) << "the banner has no callback and leaves the sound alone";

    kw.bridge.calls.clear();
    Outcome o;
    // Any other position stops at the question: the callback runs inside OpenAd, before it
    // returns, and openAd is not sent.
    ad->OpenAd("level_win", recordInto(o));
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.result, ADResult::NotReady);
    EXPECT_FALSE(o.hadParam);
    EXPECT_EQ(kw.bridge.methods(), (std::vector<std::string>{"isAdReady"}));
    // Nothing stays registered after the immediate answer, so a later result for level_win cannot
    // call it a second time.
    EXPECT_TRUE(ad->callFunDt.empty());
}

TEST_F(KelTest, OneResultCallsEveryRegistrationOfItsPositionOnceAndRestoresTheSound) {
    auto* ad = Kel::ADManager::Instance();
    kw.bridge.answers["isAdReady"] = true;
    std::vector<int> order;
    ad->OpenAd("game_win", [&](ADResult, const Kel::ADParam*) { order.push_back(1); });
    EXPECT_TRUE(kw.audio.paused()) << "an ad with a result callback mutes the game";
    // A second open of the same position adds its callback to the first one instead of replacing
    // it, and both requests reach the SDK.
    ad->OpenAd("game_win", [&](ADResult, const Kel::ADParam*) { order.push_back(2); });
    EXPECT_EQ(kw.bridge.count("openAd"), 2);

    // A posted message is delivered during the next step. This one result serves both
    // registrations, in the order they were made.
    kw.world->postMessage("ADManager", "VideoCallBack", R"({"adName":"game_win","adResult":0})");
    kw.step();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(kw.audio.paused());
    EXPECT_EQ(ad->callFunDt.count("game_win"), 0u);

    // The registrations were removed when the first result arrived, so a repeated message finds no
    // one to call.
    ad->VideoCallBack(R"({"adName":"game_win","adResult":0})");
    EXPECT_EQ(order.size(), 2u) << "each registration receives exactly one result";
}

TEST_F(KelTest, ResultMessagesMapToOutcomes) {
    // For rows that are not delivered, result is only a filler and is not compared.
    struct Case {
        std::string text;
        bool delivered;
        ADResult result;
    };
    // Codes 0 and 1 mean Success and Failed; both 2 and -1 become NotReady. A missing or mistyped
    // code keeps the default, which is Success. A message containing a#b#c#d#e#f is dropped even
    // when it is valid JSON that names the waiting position.
    const std::vector<Case> cases = {
        {R"({"adName":"game_win","adResult":0})", true, ADResult::Success},
        {R"({"adName":"game_win","adResult":1})", true, ADResult::Failed},
        {R"({"adName":"game_win","adResult":2})", true, ADResult::NotReady},
        {R"({"adName":"game_win","adResult":-1})", true, ADResult::NotReady},
        {R"({"adName":"game_win"})", true, ADResult::Success},
        {R"({"adName":"game_win","adResult":"1"})", true, ADResult::Success},  // wrong type keeps the default
        {R"({"adName":"level_win","adResult":1})", false, ADResult::Success},
        {"a#b#c#d#e#f", false, ADResult::Success},
        {R"({"adName":"game_win","msg":"a#b#c#d#e#f"})", false, ADResult::Success},
        {"", false, ADResult::Success},  // a blank result names no position
        {"not json", false, ADResult::Success},
    };
    auto* ad = Kel::ADManager::Instance();
    kw.bridge.answers["isAdReady"] = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Rows that deliver nothing leave their callback registered, and it refers to the Outcome
        // of a finished round. Without this clear, the next game_win result would call it after
        // that Outcome is gone.
        ad->callFunDt.clear();
        Outcome o;
        ad->OpenAd("game_win", recordInto(o));
        ad->VideoCallBack(c.text);
        EXPECT_EQ(o.calls, c.delivered ? 1 : 0);
        if (c.delivered) {
            EXPECT_EQ(o.result, c.result);
            EXPECT_TRUE(o.hadParam);
            EXPECT_EQ(o.adName, "game_win");
        }
        // The text is logged in each case, including those where no callback is reached.
        EXPECT_TRUE(
            engine::logContains(engine::LogLevel::Debug, "ADManager VideoCallBack param = " + c.text));
    }
}

TEST_F(KelTest, AStartMessageCallsItsPositionsStartCallbackOnce) {
    auto* ad = Kel::ADManager::Instance();
    kw.bridge.answers["isAdReady"] = true;
    std::vector<std::pair<bool, std::string>> starts;
    // The second argument is the result callback, left empty here; only the start callback is
    // registered.
    ad->OpenAd("level_win", {}, [&](bool play, const std::string& name) { starts.emplace_back(play, name); });
    EXPECT_FALSE(kw.audio.paused()) << "no result callback, no mute";
    ad->AdStart("true");  // no '#': ignored
    // The message is the play flag and the position joined by '#'. Nothing is registered for
    // level_fail, so the level_win callback must stay untouched.
    ad->AdStart("false#level_fail");
    EXPECT_TRUE(starts.empty());
    ad->AdStart("true#level_win");
    // The first start message used up the registration, so this repeat calls nothing.
    ad->AdStart("true#level_win");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], std::make_pair(true, std::string("level_win")));
}

TEST_F(KelTest, PermissionRequestJoinsNamesAndDeliversOneAnswer) {
    auto* core = Kel::CoreManager::Instance();
    std::vector<bool> answers;
    Kel::Permission last;
    core->RequestPermission({"a", "b"}, [&](bool granted, const Kel::Permission& p) {
        answers.push_back(granted);
        last = p;
    });
    ASSERT_EQ(kw.bridge.calls.size(), 1u);
    EXPECT_EQ(kw.bridge.calls[0].method, "requestPermissions");
    // Several names travel as one string with '#' between them; a single name, further down, goes
    // without a separator.
    EXPECT_EQ(std::get<std::string>(kw.bridge.calls[0].args[0]), "a#b");
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "CoreManager RequestPermission per = a#b"));

    core->RequestPermissionsCallBack("  ");
    EXPECT_TRUE(answers.empty()) << "a blank answer leaves the request pending";
    // Status 0 reads as granted and status 1, further down, as refused. The parsed answer is
    // handed over with it, so the request code and the list can be checked.
    core->RequestPermissionsCallBack(
        R"({"requestCode":3,"status":0,"list":[{"permission":"a","grantResult":0}]})");
    EXPECT_EQ(answers, (std::vector<bool>{true}));
    EXPECT_EQ(last.requestCode, 3);
    ASSERT_EQ(last.list.size(), 1u);
    EXPECT_EQ(last.list[0].permission, "a");
    // The earlier answer ended the request, so even a well-formed message has no callback left to
    // reach.
    core->RequestPermissionsCallBack(R"({"status":0})");
    EXPECT_EQ(answers.size(), 1u) << "a second answer calls nothing";

    core->RequestPermission({"only"},
                            [&](bool granted, const Kel::Permission&) { answers.push_back(granted); });
    EXPECT_EQ(std::get<std::string>(kw.bridge.calls.back().args[0]), "only");
    kw.world->postMessage("CoreManager", "RequestPermissionsCallBack", R"({"status":1})");
    kw.step();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));

    // An empty list and an empty callback are accepted: the request is still sent, with empty text
    // as its argument.
    core->RequestPermission({}, {});
    EXPECT_EQ(std::get<std::string>(kw.bridge.calls.back().args[0]), "");
}

TEST_F(KelTest, GameConfigurationCallbackIsCalledOnceAndALaterRegistrationReplaces) {
    auto* core = Kel::CoreManager::Instance();
    std::vector<std::string> got;
    // Assigned straight to the field that SetOnNewConfigFectched also writes, so the next line
    // replaces it and "first" never shows up in the list.
    core->getGameConfigCallFun = [&](bool ok) { got.push_back(std::string("first:") + (ok ? "T" : "F")); };
    core->SetOnNewConfigFectched([&](bool ok) { got.push_back(std::string("second:") + (ok ? "T" : "F")); });
    core->InitGameConfig(1);
    ASSERT_EQ(kw.bridge.calls.size(), 1u);
    EXPECT_EQ(kw.bridge.calls[0].method, "initGameConfig");
    EXPECT_EQ(std::get<int32_t>(kw.bridge.calls[0].args[0]), 1);

    kw.world->postMessage("CoreManager", "GetGameConfigCallBack", "0");
    // Both messages are queued before the step. The first one uses up the callback, so the second
    // adds nothing to the list.
    kw.world->postMessage("CoreManager", "GetGameConfigCallBack", "0");
    kw.step();
    EXPECT_EQ(got, (std::vector<std::string>{"second:T"}));

    core->SetOnNewConfigFectched([&](bool ok) { got.push_back(ok ? "T" : "F"); });
    // Text "0" is passed on as true and "-1" as false. The callback had to be registered again, as
    // the earlier one was spent.
    core->GetGameConfigCallBack("-1");
    EXPECT_EQ(got.back(), "F");
}

TEST_F(KelTest, ForwardedOperationsUseTheSdkMethodNamesAndArguments) {
    // Only two methods have a scripted answer; getCustomSwitch is left without one to show what a
    // missing answer turns into.
    kw.bridge.answers["getConfigValue"] = std::string("90");
    kw.bridge.answers["grantedPermission"] = true;
    auto* core = Kel::CoreManager::Instance();
    EXPECT_EQ(core->GetConfigValue("jg"), "90");
    EXPECT_EQ(core->GetCustomSwitch("vlogo"), "") << "no answer reads as the empty text";
    EXPECT_TRUE(core->GrantedPermission("p"));
    core->getConfigFenloValue("Email");
    core->OpenPrivacyPolicy();
    core->OpenUserAgreementByWeb();
    core->ShowYXDebugDialog();
    Kel::PayManager::Instance()->OpenExitGame();
    Kel::ToolManager::Instance()->ApplicationExit();
    Kel::ADManager::Instance()->CloseAd("load_msg");
    auto* tj = Kel::TjManager::Instance();
    tj->StartLevel("0");
    tj->FinishLevel("0", "");
    tj->FailLevel("0", "7");
    // The whole list is compared, so an extra call, a missing one or a changed order fails just as
    // a wrong name does.
    EXPECT_EQ(kw.bridge.methods(),
              (std::vector<std::string>{"getConfigValue", "getCustomSwitch", "grantedPermission",
                                        "getConfigFenloValue", "openPrivacyPolicy", "openUserAgreementByWeb",
                                        "showYXDebugDialog", "openExitGame", "applicationExit", "closeAd",
                                        "startLevel", "finishLevel", "failLevel"}));
    // The last recorded call is failLevel; its second argument is the second one given to
    // FailLevel.
    EXPECT_EQ(std::get<std::string>(kw.bridge.calls.back().args[1]), "7");
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "ADManger CloseAd : load_msg"));
}

TEST_F(KelTest, AnalyticsEventsCarryTheirAttributesAsOneMap) {
    TJ::App_loading_show();
    TJ::Ad_video_ready("game_win");
    TJ::Unlock_Shop(3);
    ASSERT_EQ(kw.bridge.calls.size(), 3u);
    EXPECT_EQ(kw.bridge.calls[0].method, "TJCustomEvent");
    // An event without attributes sends its name alone, not the name with an empty map.
    EXPECT_EQ(kw.bridge.calls[0].args.size(), 1u);
    EXPECT_EQ(std::get<std::string>(kw.bridge.calls[0].args[0]), "app_loading_show");
    EXPECT_EQ(std::get<std::string>(kw.bridge.calls[1].args[0]), "ad_video_ready");
    EXPECT_EQ(std::get<engine::StringPairs>(kw.bridge.calls[1].args[1]),
              (engine::StringPairs{{"ad_pos", "game_win"}}));
    // The number 3 is sent as text, since the attribute map holds pairs of strings.
    EXPECT_EQ(std::get<engine::StringPairs>(kw.bridge.calls[2].args[1]),
              (engine::StringPairs{{"unlockshop", "3"}}));
}

TEST(KelNativeAd, RectangleIsMeasuredAgainstItsCanvasAndScaledToScreenPixels) {
    engine::ScopedLogSilencer quiet;
    // The screen is 1080 x 1920 pixels while the canvas measures 540 x 960 units, so the factor is
    // 2 on both axes.
    KelWorld kw(1080, 1920);
    engine::WorldScope running{*kw.world};
    engine::Object& canvas = kw.world->createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::UIRect>().setStretch();
    engine::Object& panel = kw.world->createObject("panel", &canvas.transform());
    // The slot's direct parent is smaller than the canvas. Measuring against it would give 1080 /
    // 300 = 3.6 and a width of 360 pixels instead of 200.
    panel.addComponent<engine::UIRect>().setFixed({0, 0}, {0, 0}, {300, 400}, {0, 0});
    engine::Object& slot = kw.world->createObject("slot", &panel.transform());
    auto& rect = slot.addComponent<engine::UIRect>().setFixed({0, 0}, {10, 20}, {100, 50}, {0, 0});

    engine::Log::clear();
    Kel::ADManager::Instance()->OpenYsAd(rect, "load_msg");
    ASSERT_EQ(kw.bridge.calls.size(), 1u);
    const auto& call = kw.bridge.calls[0];
    EXPECT_EQ(call.method, "openYsAd");
    // The order is name, width, height, x, y: 100 x 50 at (10, 20) becomes 200 x 100 at (20, 40).
    EXPECT_EQ(call.args, (std::vector<BridgeValue>{std::string("load_msg"), 200, 100, 20, 40, 1}));
    EXPECT_TRUE(
        engine::logContains(engine::LogLevel::Debug,
                            "ConvertNativeParam: width:100 height:50 x:10 y:20 winWidth:540 winHeight:960"));
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "winSizeW:540 winSizeH:960"));
    EXPECT_TRUE(
        engine::logContains(engine::LogLevel::Debug, "openYsAd: w: 200  h:100  x:20  y:40, 1080,1920"));
}

TEST(KelNativeAd, WhenReadyWaitsForThePositionOncePerNameAndCloseStopsTheWait) {
    engine::ScopedLogSilencer quiet;
    KelWorld kw;
    engine::WorldScope running{*kw.world};
    engine::Object& canvas = kw.world->createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::UIRect>().setStretch();
    auto& rect = kw.world->createObject("slot", &canvas.transform())
                     .addComponent<engine::UIRect>()
                     .setFixed({0, 0}, {0, 0}, {64, 64}, {0, 0});
    auto* ad = Kel::ADManager::Instance();
    kw.bridge.answers["isAdReady"] = false;

    ad->OpenYsAdWhenReady(rect, "mini_video");
    engine::Log::clear();
    // The first wait for this name is still running, so the repeat only warns and does not start a
    // second one.
    ad->OpenYsAdWhenReady(rect, "mini_video");
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Warning, "Don't open same positionName repeated!"));
    kw.step(150);  // 2.5 s of game time: asked about once a second
    // The bounds leave room for a question asked at once and for where the one-second steps fall
    // within the 2.5 s.
    EXPECT_GE(kw.bridge.count("isAdReady"), 2);
    EXPECT_LE(kw.bridge.count("isAdReady"), 4);
    EXPECT_EQ(kw.bridge.count("openYsAd"), 0);

    kw.bridge.answers["isAdReady"] = true;
    // 70 frames are about 1.17 s at the same rate, longer than the gap between two questions, so
    // the new answer is certain to be seen.
    kw.step(70);
    EXPECT_EQ(kw.bridge.count("openYsAd"), 1);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "ExecuteWhenAdReady callback"));
    // The name is released once the ad has opened, which lets the same position be waited for
    // again below.
    EXPECT_TRUE(ad->ysEnumDics.empty());

    // A wait that is closed before the position is ready never opens.
    kw.bridge.answers["isAdReady"] = false;
    ad->OpenYsAdWhenReady(rect, "mini_video");
    kw.step(30);
    ad->CloseAd("mini_video");
    kw.bridge.answers["isAdReady"] = true;
    // Two seconds cover at least one further question, so a wait that had survived CloseAd would
    // open here.
    kw.step(120);
    // This is still the opening from the first half of the test. The close itself is sent to the
    // SDK even though the second wait had opened nothing.
    EXPECT_EQ(kw.bridge.count("openYsAd"), 1);
    EXPECT_EQ(kw.bridge.count("closeAd"), 1);
}
