#include <gtest/gtest.h>

#include <fstream>

#include "engine/Settings.h"
#include "support/TempDir.h"

using engine::Settings;

TEST(SettingsTest, ReadsDottedPathsWithTypesAndFallbacks) {
    Settings s(nlohmann::json::parse(R"({"server":{"baseUrl":"http://x/","timeoutSeconds":"12"},
        "ads":{"ready":{"level_win":false}},"activity":{"debugMenu":"yes"},"n":3})"));
    EXPECT_EQ(s.getString("server.baseUrl", "d"), "http://x/");
    EXPECT_EQ(s.getInt("server.timeoutSeconds", 30), 12);
    EXPECT_FALSE(s.getBool("ads.ready.level_win", true));
    EXPECT_TRUE(s.getBool("activity.debugMenu"));
    EXPECT_EQ(s.getString("missing.key", "fallback"), "fallback");
    EXPECT_EQ(s.getString("n"), "3");
    EXPECT_DOUBLE_EQ(s.getDouble("server.baseUrl", 1.5), 1.5) << "a text that is no number";
    s.set("analytics.trackingId", "UA-1");
    EXPECT_EQ(s.getString("analytics.trackingId"), "UA-1");
}

TEST(SettingsTest, ABadFileIsAnErrorNotAnEmptySetting) {
    TempDir folder("settings");
    auto dir = folder.dir();
    auto bad = dir / "hoglet-settings-bad.json";
    std::ofstream(bad) << "{ not json";
    std::string error;
    EXPECT_FALSE(Settings::load(bad, error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos);
    std::ofstream(bad) << "[1,2]";
    EXPECT_FALSE(Settings::load(bad, error));
    EXPECT_FALSE(Settings::load(dir / "hoglet-no-such-file.json", error));
}
