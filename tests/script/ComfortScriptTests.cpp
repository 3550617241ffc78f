// The comfort features through the script mode: a restore link offered once the pet is shown, its
// bad forms refused at start, and the dump's fields for quiet nights, the settings and the focus.
#include <gtest/gtest.h>

#include "support/ScriptSession.h"
#include "support/TempDir.h"

using nlohmann::json;

namespace {
// The first launch up to the quiet home screen: the tutorial's two dialogs closed.
const std::string kHome = "frames 600\npanel-click close\nframes 20\npanel-click close\nframes 20\n";
}  // namespace

// The link's code is the part after `#restore=`. The offer is looked for only after kHome has
// closed the tutorial's two dialogs, and accepting it opens the panel instead of restoring at
// once.
TEST(RestoreLink, OfferedOnTheQuietHomeScreenThenTheCodePanelHoldsTheCode) {
    TempDir dir;
    const std::string link = "https://pets.example/play#restore=K7Q2-9XZ";
    auto lines = runScript(dir, {.lang = "en", .extra = {"--restore-link", link}},
                           kHome + "frames 5\ndump\npanel-click ok\nframes 5\ndump\nlog\n");
    // Each dump and the log answer with one line, while clicks and frames add none: the offer, the
    // panel after OK, then the log.
    ASSERT_EQ(lines.size(), 3u);
    const json& asked = lines[0];
    ASSERT_TRUE(asked["dialog"].is_object()) << asked.dump();
    EXPECT_EQ(
        asked["dialog"]["msg"],
        "Continue with the pet from this link?\nThe pet on this device will be replaced once you restore.");
    // Yes opens the code panel with the code typed in; nothing is sent until its OK.
    const json& panel = lines[1];
    ASSERT_EQ(panel["panels"], json::array({"code"}));
    // Any text of the panel may hold the code, so the test does not depend on which field shows
    // it.
    bool filled = false;
    for (const auto& [name, text] : panel["panelTexts"]["code"].items())
        filled = filled || text == "K7Q2-9XZ";
    EXPECT_TRUE(filled) << panel["panelTexts"];
    // The code's first four characters are enough to find it, so a log line with a shortened code
    // fails too.
    for (const auto& l : lines[2]["log"])
        EXPECT_EQ(l["text"].get<std::string>().find("K7Q2"), std::string::npos) << l;
}

TEST(RestoreLink, CancelOpensNothingAndTheOfferIsNotRepeated) {
    TempDir dir;
    auto lines =
        runScript(dir, {.lang = "en", .extra = {"--restore-link", "https://pets.example/play#restore=K7Q2"}},
                  kHome + "frames 5\npanel-click cancel\nframes 60\ndump\n");
    // The 60 frames after the cancel are one second of game time in which a repeated offer would
    // show up. An empty panel list rules out both that dialog and the code panel.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["panels"], json::array());
}

TEST(RestoreLink, ABadLinkIsRefusedAtStartWithoutRepeatingIt) {
    TempDir dir;
    // Three ways to be wrong: the code in the query instead of the fragment, a space inside the
    // code, and a bare code with no link around it.
    for (const char* bad : {"https://pets.example/play?restore=SECRET1",
                            "https://pets.example/play#restore=SE CRET1", "SECRET1"}) {
        auto args = scriptArgs(dir, {.extra = {"--restore-link", bad}});
        // runHoglet is used here because the test needs the exit code and the error text, which
        // the lines from runScript do not carry.
        ProcessResult r = runHoglet(args, "quit\n");
        EXPECT_NE(r.exitCode, 0) << bad;
        EXPECT_NE(r.err.find("--restore-link: not a restore link"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("SECRET1"), std::string::npos) << r.err;
    }
}

TEST(ComfortDump, QuietHoursSettingsAndFocusAsTheGameUsesThem) {
    TempDir dir;
    auto lines =
        runScript(dir,
                  {.lang = "en",
                   .extra = {"--set", "ui.textScale=1.4", "--set", "notifications.quietHours=23:00-07:00"}},
                  kHome + "dump\nkey tab\ndump\nkey right\ndump\nkey shift+tab\ndump\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["quietHours"], "23:00-07:00");
    // The whole object is compared, so a field added to or dropped from playerSettings fails here
    // as well. The two values set by flags appear beside three left at their defaults.
    EXPECT_EQ(lines[0]["playerSettings"], (json{{"textScale", 1.4},
                                                {"highContrast", false},
                                                {"reducedMotion", false},
                                                {"quietHours", "23:00-07:00"},
                                                {"awayCard", true}}));
    // There is no focus until a key asks for it: Tab gives the first one, Right moves it to
    // another name, and Shift+Tab still leaves one set.
    EXPECT_TRUE(lines[0]["focus"].is_null());
    EXPECT_TRUE(lines[1]["focus"].is_string());
    EXPECT_NE(lines[2]["focus"], lines[1]["focus"]) << "right moved the ring";
    EXPECT_TRUE(lines[3]["focus"].is_string());
}

TEST(KeyboardPlay, ShortcutsPressTheMainButtonsAndTheSettingSwitchesItOff) {
    const std::string script = kHome + "key tab\nkey f\nframes 2\ndump\nkey m\nframes 30\ndump\n";
    // Each run needs its own folder, since kHome expects the dialogs of a first launch and a
    // shared folder would carry over the first run's pet.
    TempDir on, off;
    auto played = runScript(on, {.lang = "en"}, script);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_TRUE(played[0]["focus"].is_string());
    EXPECT_EQ(played[0]["pellets"], 1) << "F dropped food";
    EXPECT_EQ(played[1]["panels"], json::array({"menu"}));

    // The same keys with the setting off must do nothing: no focus, no ad, no food, and no menu
    // after M.
    auto plain = runScript(off, {.lang = "en", .extra = {"--set", "ui.keyboardPlay=false"}},
                           kHome + "key tab\nkey f\nframes 2\ndump\nkey m\nframes 30\ndump\n");
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_TRUE(plain[0]["focus"].is_null());
    EXPECT_TRUE(plain[0]["ad"].is_null());
    EXPECT_EQ(plain[0]["pellets"], 0);
    EXPECT_EQ(plain[1]["panels"], json::array());
}
