// Photo files: their names from the local time, the capture into the pictures folder, and the
// failure path that must still hand control back to the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "device/ScreenShot.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "platform/StandIns.h"
#include "support/GameFixture.h"

TEST(PhotoFileName, LocalTimeWithoutLeadingZeros) {
    engine::ManualClock clock(*engine::parseIso8601("2024-01-05T00:03:09Z"));
    clock.setFixedOffset(8 * 3600);
    EXPECT_EQ(ScreenShot::fileNameFor(clock, clock.now()), "202415839.png");
    clock.set(*engine::parseIso8601("2024-12-31T15:59:59Z"));
    EXPECT_EQ(ScreenShot::fileNameFor(clock, clock.now()), "20241231235959.png");
    clock.setFixedOffset(0);
    clock.set(*engine::parseIso8601("2025-10-10T10:10:10Z"));
    EXPECT_EQ(ScreenShot::fileNameFor(clock, clock.now()), "20251010101010.png");
}

TEST(PhotoCapture, WritesAPngIntoTobuAfterTheFrameAndReplacesSameSecondPhotos) {
    GameFixture f;
    engine::WorldScope running{f.world()};
    f.startIn("push");
    std::optional<std::string> result;
    ScreenShot* shot = ScreenShot::Instance();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->object().name(), "ScreenShot");
    EXPECT_EQ(ScreenShot::Instance(), shot);
    shot->Take([&](const std::string& path) { result = path; });
    f.step(2);
    EXPECT_FALSE(result.has_value());  // one second passes before the gallery hears of it
    f.advance(1.2);
    ASSERT_TRUE(result.has_value());
    std::filesystem::path file(*result);
    EXPECT_EQ(file.parent_path().filename(), "Tobu");
    EXPECT_EQ(file.filename(), "202411000.png");  // 2024-01-01 00:00:00 UTC
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");

    // A second photo in the same second replaces the first.
    f.app().manualClock()->set(*engine::parseIso8601("2024-01-01T00:00:00.5Z"));
    result.reset();
    shot->Take([&](const std::string& path) { result = path; });
    f.advance(1.2);
    EXPECT_EQ(*result, file.string());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(PhotoCapture, AFolderThatCannotBeMadeStillCallsBackWithAnEmptyPath) {
    FixtureOptions o;
    GameFixture probe;  // only for a temporary folder that is removed afterwards
    std::filesystem::path blocker = probe.dataDir() / "not-a-folder";
    std::ofstream(blocker) << "x";
    o.settings = {{"device.picturesPath", blocker.string()}};
    GameFixture f(o);
    engine::WorldScope running{f.world()};
    f.startIn("push");
    engine::ScopedLogSilencer quiet;
    engine::Log::clear();
    std::optional<std::string> result;
    ScreenShot::Instance()->Take([&](const std::string& path) { result = path; });
    f.advance(1.5);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "");
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "photo folder"));
}
