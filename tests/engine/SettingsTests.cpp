/*
 * Checks how settings are read from JSON, held in memory or loaded from a file. Dotted paths walk
 * nested objects, and the typed getters convert what they find or give back the caller's fallback.
 * The file tests write into a temporary folder and expect load to answer nothing for text it can't
 * use.
 */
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
    // The unnamed stream closes at the end of the statement, so the text is on disk before load
    // opens the file.
    std::ofstream(bad) << "{ not json";
    std::string error;
    EXPECT_FALSE(Settings::load(bad, error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos);
    std::ofstream(bad) << "[1,2]";
    EXPECT_FALSE(Settings::load(bad, error));
    EXPECT_FALSE(Settings::load(dir / "hoglet-no-such-file.json", error));
}

TEST(SettingsTest, NumbersOutsideTheIntegerRangeAreAsGoodAsAbsent) {
    Settings s(nlohmann::json::parse(
        R"({"huge":1e300,"tiny":-1e300,"edge":9223372036854775808.0,"big":18446744073709551615,
            "max":9223372036854775807,"half":2.9,"neg":-2.9})"));
    // "edge" is 2^63, one more than INT64_MAX, and "big" is 2^64 - 1, which the parser holds as an
    // unsigned integer, so the range check has to cover that type as well as doubles.
    for (const char* key : {"huge", "tiny", "edge", "big"}) EXPECT_EQ(s.getInt(key, 7), 7) << key;
    EXPECT_EQ(s.getInt("max", 7), INT64_MAX);
    EXPECT_EQ(s.getInt("half", 7), 2);
    EXPECT_EQ(s.getInt("neg", 7), -2);
}

TEST(SettingsTest, AFileNestedTooDeepIsRefusedLikeBadJson) {
    TempDir folder("settings-deep");
    auto file = folder.dir() / "deep.json";
    for (size_t depth : {64u, 65u, 100000u}) {
        // The outer object is one level and the arrays add depth - 1: for 64 that is 1 + 63, the
        // deepest accepted, and 65 is the first refused.
        std::string text = "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
        std::ofstream(file) << text;
        std::string error;
        auto loaded = Settings::load(file, error);
        EXPECT_EQ(loaded.has_value(), depth <= 64) << depth << ": " << error;
        if (!loaded) {
            EXPECT_NE(error.find("nested deeper than 64 levels"), std::string::npos) << error;
        }
    }
    // Brackets inside texts are not nesting.
    std::ofstream(file) << "{\"a\":\"" + std::string(1000, '[') + "\\\"\"}";
    std::string error;
    EXPECT_TRUE(Settings::load(file, error)) << error;
}
