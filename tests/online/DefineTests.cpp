// The app constants: addresses composed from the settings, the store pages, the share text.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "online/Define.h"

namespace {

// Lets each test write just the keys it is about; keys left out fall back to the defaults that the
// tests below check.
engine::Settings settings(nlohmann::json j) {
    return engine::Settings(std::move(j));
}

TEST(Define, ComposesEveryServerAddressFromTheBase) {
    // The base may be written without its trailing "/".
    Define d = Define::build(
        settings({{"server", {{"baseUrl", "http://10.0.0.5:9000/api"}}}, {"app", {{"id", "pet"}}}}),
        engine::SystemLanguage::English);
    // The missing "/" is added once here, so that paths can be appended to the root without a
    // separator.
    EXPECT_EQ(d.SERVER_NOTICE_ROOT_URL, "http://10.0.0.5:9000/api/");
    EXPECT_EQ(d.DEFAULT_SERVAER_PARAM, "?appid=pet&osname=android&version=1.4");
    EXPECT_EQ(d.DATA_TRANSFER_ADD_URL,
              "http://10.0.0.5:9000/api/dataTransfer_add?appid=pet&osname=android&version=1.4");
    // The notice address has an empty path: the query follows the root's "/" directly.
    EXPECT_EQ(d.SERVER_NOTICE_URL, "http://10.0.0.5:9000/api/?appid=pet&osname=android&version=1.4");
    // The four request addresses share the three parameters and differ only in the path before them.
    const std::string query = "?appid=pet&osname=android&version=1.4";
    // Only the first element names its type; the braced ones after it are built as the same pair
    // of address and path.
    for (auto [address, path] : {std::pair{d.SERVER_NOTICE_URL, ""},
                                 {d.SERVER_ADTYPE_URL, "adType_index"},
                                 {d.DATA_TRANSFER_GET_URL, "dataTransfer_get"},
                                 {d.DATA_TRANSFER_ADD_URL, "dataTransfer_add"}})
        EXPECT_EQ(address, d.SERVER_NOTICE_ROOT_URL + path + query);
    EXPECT_EQ(d.OTHER_APPS_URL, d.SERVER_NOTICE_ROOT_URL + "redirect_otherapps" + query);
    // The policy page and the time sources are built from the base as well, but carry no query.
    EXPECT_EQ(d.POLICY_URL, "http://10.0.0.5:9000/api/policy.html");
    // Order and repeats count in this comparison: the first two entries are the same address, and
    // the third is a different page.
    EXPECT_EQ(d.TIME_SOURCE_URLS, (std::vector<std::string>{"http://10.0.0.5:9000/api/getTime",
                                                            "http://10.0.0.5:9000/api/getTime",
                                                            "http://10.0.0.5:9000/api/otherapps.html"}));
    EXPECT_FALSE(d.DEBUG_MODE);
    EXPECT_FALSE(d.IS_JP_ONLY);
    EXPECT_EQ(d.BUNDLE_VERSION, "1.4");
    EXPECT_EQ(d.UNITYADS_ID, "");
}

// Empty settings must still give complete addresses, so the game can start without any
// configuration.
TEST(Define, DefaultsNeedNoSettings) {
    Define d = Define::build(engine::Settings(), engine::SystemLanguage::English);
    EXPECT_EQ(d.DATA_TRANSFER_GET_URL,
              "http://127.0.0.1:8787/dataTransfer_get?appid=hoglet&osname=android&version=1.4");
    // The package name is the prefix "com.hoglet." followed directly by the app id "hoglet".
    EXPECT_EQ(d.AN_STORE_URL, "https://play.google.com/store/apps/details?id=com.hoglet.hoglet");
    EXPECT_EQ(d.IOS_STORE_URL, "https://apps.apple.com/app/id1234567890");
    // For these three ids only the lengths are checked: 5, 6 and 7 characters.
    EXPECT_EQ(d.IMOBILE_DIALOG_PERTNER_ID.size(), 5u);
    EXPECT_EQ(d.IMOBILE_DIALOG_MEDIA_ID.size(), 6u);
    EXPECT_EQ(d.IMOBILE_DIALOG_SPOT_ID.size(), 7u);
    EXPECT_EQ(d.SERVER_TIMEOUT_SECONDS, 30);
}

TEST(Define, AppStoreStorefrontFollowsAJapaneseDeviceOnly) {
    // The store id is given as a JSON number here, and 9876543210 is larger than 32 bits can hold
    // (4294967295 at most), so it must be read as a wider type.
    auto s = settings({{"app", {{"iosStoreId", 9876543210}, {"iosStoreHost", "https://store.test"}}}});
    // The country part goes between the host and "/app"; a configured host does not change that.
    EXPECT_EQ(Define::build(s, engine::SystemLanguage::Japanese).IOS_STORE_URL,
              "https://store.test/jp/app/id9876543210");
    // Unknown is among these on purpose: a device whose language is not recognised gets the
    // address without a country.
    for (auto language : {engine::SystemLanguage::English, engine::SystemLanguage::Korean,
                          engine::SystemLanguage::ChineseSimplified, engine::SystemLanguage::Unknown})
        EXPECT_EQ(Define::build(s, language).IOS_STORE_URL, "https://store.test/app/id9876543210")
            << engine::systemLanguageName(language);
}

TEST(Define, ShareTextIsTwoLines) {
    Define d = Define::build(settings({{"app", {{"packagePrefix", "org.example."}, {"id", "hog"}}}}),
                             engine::SystemLanguage::Japanese);
    // One line break separates the two lines and none follows the second. The iPhone line has
    // "/jp" because the device is Japanese; the Android line joins the prefix, which brings its
    // own final dot, and the id.
    EXPECT_EQ(d.SHARE_URL_TEXT,
              "[iPhone] https://apps.apple.com/jp/app/id1234567890\n"
              "[Android] https://play.google.com/store/apps/details?id=org.example.hog");
}

TEST(Define, RejectsSettingsThatWouldChangeTheRequests) {
    engine::ScopedLogSilencer quiet;
    // Emptied first, so that the errors looked for below can only come from this build.
    engine::Log::clear();
    Define d = Define::build(settings({{"server", {{"baseUrl", "ftp://files/"}, {"timeoutSeconds", -1}}},
                                       {"app",
                                        {{"id", "hog&admin=1"},
                                         {"iosStoreId", "12"},
                                         {"imobile", {{"partnerId", "abcde"}}},
                                         {"packagePrefix", "com.x/../"}}},
                                       {"time", {{"sources", {"http://a.test/", 5}}}}}),
                             engine::SystemLanguage::English);
    EXPECT_EQ(d.SERVER_NOTICE_ROOT_URL, "http://127.0.0.1:8787/");
    EXPECT_EQ(d.APP_ID, "hoglet");
    EXPECT_EQ(d.IOS_STORE_ID, "1234567890");
    EXPECT_EQ(d.IMOBILE_DIALOG_PERTNER_ID, "12345");
    EXPECT_EQ(d.AN_STORE_URL, "https://play.google.com/store/apps/details?id=com.hoglet.hoglet");
    EXPECT_EQ(d.TIME_SOURCE_URLS.size(), 3u);
    EXPECT_EQ(d.SERVER_TIMEOUT_SECONDS, 30);
    // The messages name the setting by its dotted path, which tells the user which entry to
    // correct.
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "app.id"));
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "server.baseUrl"));
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "time.sources"));
}

TEST(Define, TimeSourcesMayBeConfigured) {
    Define d =
        Define::build(settings({{"time", {{"sources", {"https://a.test/getTime", "http://b.test/"}}}}}),
                      engine::SystemLanguage::English);
    EXPECT_EQ(d.TIME_SOURCE_URLS, (std::vector<std::string>{"https://a.test/getTime", "http://b.test/"}));
}

// Each running game has its own constants, from its own settings, and they follow a change of them.
TEST(Define, EachGameKeepsItsConstantsUntilItsSettingsChange) {
    engine::Settings first = settings({{"server", {{"baseUrl", "http://first.test/"}}}});
    engine::Settings second = settings({{"server", {{"baseUrl", "http://second.test/"}}}});
    engine::WorldServices a, b;
    a.settings = &first;
    b.settings = &second;
    engine::World one(a), two(b);
    {
        engine::WorldScope running(one);
        EXPECT_EQ(Define::get().SERVER_NOTICE_ROOT_URL, "http://first.test/");
    }
    {
        engine::WorldScope running(two);
        EXPECT_EQ(Define::get().SERVER_NOTICE_ROOT_URL, "http://second.test/");
    }
    engine::WorldScope running(one);
    EXPECT_EQ(Define::get().SERVER_NOTICE_ROOT_URL, "http://first.test/");
    first.set("server.baseUrl", "http://moved.test");
    EXPECT_EQ(Define::get().SERVER_NOTICE_ROOT_URL, "http://moved.test/");
    EXPECT_EQ(Define::get().DATA_TRANSFER_GET_URL.rfind("http://moved.test/dataTransfer_get?", 0), 0u);
}

}  // namespace
