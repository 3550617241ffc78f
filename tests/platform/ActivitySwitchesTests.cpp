// The activity's switches and the native dialog plugin, as the game reaches them on the desktop.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "platform/StandInWorld.h"
#include "shell/CallActivity.h"
#include "shell/GameLog.h"

using DAVAVUD::CallActivity;
using nlohmann::json;

// The inner block destroys the default world before the per-setting worlds are built, so two
// worlds are never current together.
TEST(ActivitySwitches, EachSwitchComesFromItsSettingAndDefaultsToOff) {
    engine::ScopedLogSilencer quiet;
    {
        StandInWorld w;
        engine::WorldScope running{*w.world};
        EXPECT_FALSE(CallActivity::DebugMenu());
        EXPECT_FALSE(CallActivity::IsPingCe());
        EXPECT_FALSE(CallActivity::GetOppoAd());
        EXPECT_FALSE(GameLog::LogEnable());
        EXPECT_EQ(CallActivity::GetEmial(), "");
    }
    // The getters are wrapped in callables because they read the current world; each must run
    // inside its own case's WorldScope. Returning bool lets the e-mail cases compare their text in
    // the lambda.
    struct Case {
        const char* key;
        std::function<bool()> read;
    };
    // reviewMode appears twice because two getters, IsPingCe and IsAdDebug, both follow it.
    const std::vector<Case> cases = {
        {"debugMenu", [] { return CallActivity::DebugMenu(); }},
        {"reviewMode", [] { return CallActivity::IsPingCe(); }},
        {"reviewMode", [] { return CallActivity::IsAdDebug(); }},
        {"drivingAd", [] { return CallActivity::GetOppoAd(); }},
        {"logEnable", [] { return GameLog::LogEnable(); }},
        {"emailVivo", [] { return CallActivity::GetEmial() == "客服邮箱:support@hoglet.example"; }},
        {"emailOppo", [] { return CallActivity::GetEmial() == "反馈QQ:123456"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case gets a fresh world with a single key set, so no earlier setting can make the
        // getter true.
        StandInWorld w(json{{"activity", {{c.key, true}}}});
        engine::WorldScope running{*w.world};
        EXPECT_TRUE(c.read());
    }
}

TEST(NativeDialogPlugin, RemembersTheLabelsAndDismissals) {
    engine::ScopedLogSilencer quiet;
    StandInWorld w;
    engine::WorldScope running{*w.world};
    auto& bridge = w.world->bridge();
    ASSERT_TRUE(bridge.hasClass(platform::kNativeDialogClass));
    // Calls go through the bridge by class and method name, as strings. The three labels arrive in
    // one call, in the order decide, cancel, close, so the label count below is 1.
    bridge.callStatic(platform::kNativeDialogClass, "SetLabel",
                      {std::string("OK"), std::string("Cancel"), std::string("Close")});
    bridge.callStatic(platform::kNativeDialogClass, "DissmissDialog", {int32_t{4}});
    const auto& plugin = w.standIns->nativeDialog();
    EXPECT_EQ(plugin.labels().decide, "OK");
    EXPECT_EQ(plugin.labels().cancel, "Cancel");
    EXPECT_EQ(plugin.labels().close, "Close");
    EXPECT_EQ(plugin.setLabelCount(), 1);
    EXPECT_EQ(plugin.dismissed(), (std::vector<int32_t>{4}));
    EXPECT_TRUE(w.sdk().calls().empty()) << "the plugin is not the SDK";
}
