// "While you were away" through the real binary in script mode: the card after a long absence (after
// the growth dialog, never instead of it), with the forgiven-death line when the pet's life was
// spared, none after a short absence or with the card switched off, and the same on a return to
// the app after an hour in the background.
#include <gtest/gtest.h>

#include "support/ScriptSession.h"

namespace {

// A pet adopted at 2024-01-01T00:00Z whose first-launch dialogs were closed.
void adopt(const TempDir& dir, const std::string& lang = "en") {
    runScript(dir, {.clock = "2024-01-01T00:00:00Z", .lang = lang},
              "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n");
}

// A cold start at `clock`: through the loading scene, then `script`.
std::vector<nlohmann::json> run(const TempDir& dir, const std::string& clock, const std::string& script,
                                const std::string& lang = "en", const std::vector<std::string>& extra = {}) {
    return runScript(dir, {.clock = clock, .lang = lang, .extra = extra}, "frames 400\n" + script);
}

}  // namespace

TEST(AwayCardScriptTest, ALongAbsenceShowsTheCardAfterTheGrowthDialog) {
    TempDir dir;
    adopt(dir);
    // Two days and five and a half hours later.
    auto lines = run(dir, "2024-01-03T05:30:00Z",
                     "dump\npanel-click close\nframes 2\ndump\npanel-click close\nframes 2\ndump\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["panels"], nlohmann::json::array({"dialog"}));
    EXPECT_FALSE(lines[0]["panelTexts"].contains("away"));
    EXPECT_EQ(lines[1]["panels"], nlohmann::json::array({"away"}));
    EXPECT_EQ(lines[1]["panelTexts"]["away"], (nlohmann::json{{"title", "While you were away"},
                                                              {"time", "Time away: 2d 5h"},
                                                              {"hunger", "Fullness: 70% → 15%"},
                                                              {"water", "Water: 100% → 69%"},
                                                              {"growth", "Hedgehog grew 0.17cm."},
                                                              {"day", "Day 3 together"},
                                                              {"saved", ""},
                                                              {"hint", "Tap to close"}}));
    // One tap closes it.
    EXPECT_EQ(lines[2]["panels"], nlohmann::json::array());
}

TEST(AwayCardScriptTest, AForgivenDeathIsExplainedInThePlayersLanguage) {
    TempDir dir;
    adopt(dir, "ja");
    // Six days later the pet had starved: its life is forgiven this once, and the card says so.
    auto lines = run(dir, "2024-01-07T05:30:00Z", "dump\n", "ja");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["state"], "NORMAL");
    EXPECT_EQ(lines[0]["panels"], nlohmann::json::array({"away"}));
    const auto& away = lines[0]["panelTexts"]["away"];
    EXPECT_EQ(away["title"], "るすのあいだに");
    EXPECT_EQ(away["time"], "はなれていた時間：6日5時間");
    EXPECT_EQ(away["saved"],
              "ハリネズミはおなかがすいて倒れかけたけど、今回だけは助かったよ。ごはんを忘れないでね！");
    EXPECT_EQ(away["day"], "いっしょに7日目");
}

TEST(AwayCardScriptTest, NoCardAfterAShortAbsenceOrWhenSwitchedOff) {
    struct Case {
        const char* what;
        const char* clock;
        std::vector<std::string> extra;
    };
    for (const Case& c :
         {Case{"half an hour later", "2024-01-01T00:30:00Z", {}},
          Case{"two days later, switched off", "2024-01-03T00:00:00Z", {"--set", "ui.awayCard=false"}}}) {
        TempDir dir;
        adopt(dir);
        auto lines = run(dir, c.clock, "panel-click close\nframes 30\ndump\n", "en", c.extra);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0]["panels"], nlohmann::json::array()) << c.what;
        EXPECT_FALSE(lines[0]["panelTexts"].contains("away")) << c.what;
    }
}

TEST(AwayCardScriptTest, AReturnToTheAppAfterAnHourShowsTheCardAndAShortOneDoesNot) {
    TempDir dir;
    adopt(dir);
    auto lines = run(dir, "2024-01-01T00:10:00Z",
                     "panel-click close\nframes 2\n"  // the growth dialog of the cold start
                     "pause\nskip 600\nresume\nframes 30\ndump\n"
                     "pause\nskip 7200\nresume\nframes 30\ndump\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["panels"], nlohmann::json::array());
    EXPECT_EQ(lines[1]["panels"], nlohmann::json::array({"away"}));
    EXPECT_EQ(lines[1]["panelTexts"]["away"]["time"], "Time away: 2h 0min");
}
