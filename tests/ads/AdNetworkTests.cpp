// The dormant ad-network layer: the ad-kind record and its request, the native-ad title.
#include <gtest/gtest.h>

#include "ads/AdNetworkManager.h"
#include "ads/AdNetworkSdk.h"
#include "ads/AdTypeData.h"
#include "support/GameFixture.h"

namespace {
bool isDefault(const AdTypeData& d) {
    return d.banner_type == "admob" && d.inst_type == "admob" && d.videoad_type == "unityads" &&
           d.nativead_type == "imobile" && d.dialogad_type == "imobile";
}
}  // namespace

TEST(AdTypeRecord, BadRepliesGiveTheDefaults) {
    struct Case {
        bool ok;
        const char* body;
    };
    for (auto c : std::vector<Case>{{true, "[]"},
                                    {true, " [] \n"},
                                    {false, "{\"banner_type\":\"imobile\"}"},
                                    {true, "<html>busy</html>"},
                                    {true, "{broken"},
                                    {true, "[{\"banner_type\":\"x\"}]"}}) {
        SCOPED_TRACE(c.body);
        std::string error;
        EXPECT_TRUE(isDefault(AdTypeData::fromReply(c.ok, c.body, error)));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    auto d = AdTypeData::fromReply(true, R"({"banner_type":"imobile","inst_type":7,"videoad_type":"admob"})",
                                   error);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(d.banner_type, "imobile");
    EXPECT_EQ(d.inst_type, "admob");  // not a text: the default stays
    EXPECT_EQ(d.videoad_type, "admob");
    EXPECT_EQ(d.nativead_type, "imobile");
}

TEST(AdTypeRecord, FetchWithoutNetworkDeliversTheDefaults) {
    GameFixture f;
    f.boot();
    auto* manager = f.find<AdManager>();
    ASSERT_NE(manager, nullptr);
    manager->HideBanner();  // callable, without effect
    std::optional<AdTypeData> got;
    manager->startRoutine(manager->GetJson([&](const AdTypeData& d) { got = d; }));
    f.runUntil([&] { return got.has_value(); }, 60);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(isDefault(*got));
}

TEST(NativeAdTitle, LongTitlesAreCutToElevenCharactersAndAnEllipsis) {
    EXPECT_EQ(adnet::clipTitle("123456789012", 12), "123456789012");
    EXPECT_EQ(adnet::clipTitle("1234567890123", 12), "12345678901…");
    EXPECT_EQ(adnet::clipTitle("ハリネズミのおうちで遊ぼうよ", 12), "ハリネズミのおうちで遊…");
}
