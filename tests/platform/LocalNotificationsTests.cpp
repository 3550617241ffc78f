// Pending notifications survive the process, are delivered only while the game is away, and an
// unreadable list is kept aside rather than lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/Log.h"
#include "platform/StandInWorld.h"

using nlohmann::json;

TEST(LocalNotifications, PendingListIsKeptOnDiskWithDueInstantsAndCancelled) {
    engine::ScopedLogSilencer quiet;
    TempDir folder("notify");
    auto dir = folder.dir();
    // The same instant StandInWorld sets its clock to. Nothing advances that clock here, so due
    // times can be compared exactly.
    engine::Instant start = *engine::parseIso8601("2024-01-01T00:00:00Z");
    {
        StandInWorld w(json{{"notifications", {{"desktop", false}}}}, dir);
        engine::WorldScope running{*w.world};
        auto* service = platform::LocalNotifications::current();
        ASSERT_EQ(service, &w.standIns->notifications());
        service->schedule("Hoglet", "Hungry soon", 172800);
        service->schedule("Hoglet", "Come back", 1209600);
        ASSERT_EQ(service->pending().size(), 2u);
        // 172800 s is two days, so this one is due at 2024-01-03T00:00:00Z; the other, at 1209600
        // s, is due fourteen days on, at 2024-01-15.
        EXPECT_EQ(service->pending()[0].due, start + std::chrono::seconds(172800));
    }
    {
        StandInWorld w(json{{"notifications", {{"desktop", false}}}}, dir);
        engine::WorldScope running{*w.world};
        const auto& pending = w.standIns->notifications().pending();
        ASSERT_EQ(pending.size(), 2u) << "the list outlives the process";
        EXPECT_EQ(pending[1].title, "Hoglet");
        EXPECT_EQ(pending[1].body, "Come back");
        EXPECT_EQ(pending[1].delaySeconds, 1209600);
        // The due instant is kept as well as the delay, so reloading does not start the wait
        // again.
        EXPECT_EQ(pending[1].due, start + std::chrono::seconds(1209600));
        w.standIns->notifications().cancelAll();
    }
    StandInWorld w(json{{"notifications", {{"desktop", false}}}}, dir);
    engine::WorldScope running{*w.world};
    EXPECT_TRUE(w.standIns->notifications().pending().empty());
}

TEST(LocalNotifications, DueOnesAreDeliveredOnlyWhileTheGameIsInTheBackground) {
    engine::ScopedLogSilencer quiet;
    StandInWorld w(json{{"notifications", {{"desktop", false}}}});
    engine::WorldScope running{*w.world};
    auto& service = w.standIns->notifications();
    service.schedule("Hoglet", "soon", 1);
    service.schedule("Hoglet", "later", 3600);
    // 120 frames of 1/60 s are two seconds, well past the first one's due time, so being in the
    // foreground is all that holds it back.
    w.step(120);
    EXPECT_TRUE(service.delivered().empty()) << "in the foreground nothing is shown";

    w.world->setApplicationPaused(true);
    // The overdue one goes out in the first frame after the pause; the other still has almost an
    // hour to run and stays pending.
    w.step();
    ASSERT_EQ(service.delivered().size(), 1u);
    EXPECT_EQ(service.delivered()[0].body, "soon");
    ASSERT_EQ(service.pending().size(), 1u);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Debug, "notification: Hoglet — soon"));

    // Moves the wall clock without stepping frames. With the two seconds already played, the
    // second one is now past its 3600 s, and the single frame after this delivers it.
    w.clock.advance(3600);
    w.step();
    EXPECT_EQ(service.delivered().size(), 2u);
    EXPECT_TRUE(service.pending().empty());
    std::ifstream in(service.file());
    EXPECT_TRUE(json::parse(in)["notifications"].empty()) << "delivered ones leave the stored list";
}

TEST(LocalNotifications, AnUnreadableListIsKeptAsideAndTheServiceStartsEmpty) {
    engine::ScopedLogSilencer quiet;
    TempDir folder("notify-bad");
    auto dir = folder.dir();
    // The array is cut off, so parsing fails. The temporary stream closes at the end of this
    // statement, so the text is on disk before the world looks for it.
    std::ofstream(dir / "notifications.json") << "{\"notifications\": [ broken";
    StandInWorld w(json{{"notifications", {{"desktop", false}}}}, dir);
    engine::WorldScope running{*w.world};
    EXPECT_TRUE(w.standIns->notifications().pending().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "notifications.json.bad"));
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Warning, "is unreadable"));
    w.standIns->notifications().schedule("t", "b", 5);
    w.step();  // a reminder scheduled in play is written by the next frame
    // The new list takes the usual name with just the new entry, while the broken text stays under
    // the .bad name.
    std::ifstream in(dir / "notifications.json");
    EXPECT_EQ(json::parse(in)["notifications"].size(), 1u);
}

// A script named notify-send, put first on PATH, writes down its arguments one per line, and the
// test compares them with the texts it scheduled.
TEST(LocalNotifications, TheDesktopServiceGetsTheTextsAsArgumentsNeverThroughAShell) {
    engine::ScopedLogSilencer quiet;
    TempDir binFolder("notify-bin");
    auto bin = binFolder.dir();
    auto out = bin / "args.txt";
    {
        std::ofstream script(bin / "notify-send");
        // The script writes to a .part file and then renames it, so once args.txt exists it is
        // complete and the wait below can go by existence alone.
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << out.string() << ".part\"\nmv \"" << out.string()
               << ".part\" \"" << out.string() << "\"\n";
    }
    std::filesystem::permissions(bin / "notify-send", std::filesystem::perms::owner_all);
    // The value is copied because the setenv below may invalidate the pointer getenv returned.
    // oldDisplay is later used just to tell unset from set.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* oldDisplay = std::getenv("DISPLAY");
    std::string savedDisplay = oldDisplay ? oldDisplay : "";
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    setenv("DISPLAY", ":99", 1);

    StandInWorld w;
    engine::WorldScope running{*w.world};
    // Run through a shell, the title would create a file named pwned and the body would run id and
    // redirect its output. The body also begins with a dash, so it could be taken for an option.
    const std::string title = "Hoglet $(touch pwned)";
    const std::string body = "-n; echo `id` > x";
    // Due at once, but it still needs the pause below to be delivered.
    w.standIns->notifications().schedule(title, body, 0);
    w.world->setApplicationPaused(true);
    w.step();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the child process, not game time

    // The environment belongs to the whole process, so it is put back before the checks, and a
    // DISPLAY that was unset is unset again.
    setenv("PATH", oldPath.c_str(), 1);
    if (oldDisplay)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");

    std::ifstream in(out);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    // The "--" ends the options, so the body's leading "-n" is plain text. If the script never
    // ran, args is empty and this fails.
    EXPECT_EQ(args, (std::vector<std::string>{"--app-name=Hoglet", "--", title, body}));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
    std::filesystem::remove_all(bin);
}
