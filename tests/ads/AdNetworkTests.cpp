// The dormant ad-network layer: the ad-kind record and its request, the native-ad title.
#include <gtest/gtest.h>

#include "ads/AdNetworkSdk.h"
#include "ads/AdTypeData.h"
#include "ads/network/AdManager.h"
#include "engine/JsonFetch.h"
#include "support/GameFixture.h"

namespace {
// Checks how an ad-type reply turns into a record, that a fetch without network still delivers
// one, and where long titles are cut. Replies are built in memory, sorted by engine::classifyJson,
// and handed to AdTypeData::fromReply, which returns a record and fills an error text. isDefault
// compares the five fields with their fallback values and serves both the refused replies and the
// offline fetch.
bool isDefault(const AdTypeData& d) {
    return d.banner_type == "admob" && d.inst_type == "admob" && d.videoad_type == "unityads" &&
           d.nativead_type == "imobile" && d.dialogad_type == "imobile";
}
// A reply as the fetch sorts it: `ok` false is no answer at all.
engine::JsonReply reply(bool ok, const std::string& body, long status = 200) {
    engine::HttpResponse r;
    r.networkError = !ok;
    r.status = ok ? status : 0;
    r.body = body;
    return engine::classifyJson(r, AdTypeData::replyShape);
}
}  // namespace

TEST(AdTypeRecord, BadRepliesGiveTheDefaults) {
    struct Case {
        bool ok;
        const char* body;
        long status;
        const char* error;
    };
    // The status counts before the body: the 503 row carries a usable record and still gives the
    // defaults. `{broken` and `{broken}` differ only in the closing brace, yet expect different
    // error texts.
    for (auto c :
         std::vector<Case>{{true, "[]", 200, "no ad type record"},
                           {true, " [] \n", 200, "no ad type record"},
                           {false, "{\"banner_type\":\"imobile\"}", 0, "HTTP status 0"},
                           {true, "{\"banner_type\":\"imobile\"}", 503, "HTTP status 503"},
                           {true, "<html>busy</html>", 200, "ad type reply is not JSON"},
                           {true, "{broken", 200, "ad type reply is not JSON"},
                           {true, "{broken}", 200, "ad type reply is not a JSON object"},
                           {true, "[{\"banner_type\":\"x\"}]", 200, "ad type reply is not a JSON object"}}) {
        SCOPED_TRACE(c.body);
        std::string error;
        EXPECT_TRUE(isDefault(AdTypeData::fromReply(reply(c.ok, c.body, c.status), error)));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // Fields are taken one by one: the number in inst_type does not spoil its neighbours, and the
    // absent nativead_type keeps its default.
    auto d = AdTypeData::fromReply(
        reply(true, R"({"banner_type":"imobile","inst_type":7,"videoad_type":"admob"})"), error);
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
    // The limit counts characters, ellipsis included: 12 stay whole, while 13 become 11 plus the
    // ellipsis. The Japanese title has 14 characters of three UTF-8 bytes each, so a cut by bytes
    // would fail here.
    EXPECT_EQ(adnet::clipTitle("123456789012", 12), "123456789012");
    EXPECT_EQ(adnet::clipTitle("1234567890123", 12), "12345678901…");
    EXPECT_EQ(adnet::clipTitle("ハリネズミのおうちで遊ぼうよ", 12), "ハリネズミのおうちで遊…");
}
