// The living pet through the real binary in script mode: a first launch, cold starts days later,
// the one-time death grace, and a death after it.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/ScriptSession.h"

namespace {

std::vector<std::string> args(const TempDir& dir, const std::string& clock) {
    return scriptArgs(dir, {.clock = clock, .lang = "en"});
}

// Runs `script` after the boot flow has reached the main scene; answers the JSON lines.
std::vector<nlohmann::json> run(const TempDir& dir, const std::string& clock, const std::string& script) {
    return runScript(dir, {.clock = clock, .lang = "en"}, "frames 400\n" + script);
}

}  // namespace

TEST(SimScriptTest, FirstLaunchEverNamesThePetAndFeedingWorks) {
    TempDir dir;
    auto lines = run(dir, "2024-01-01T00:00:00Z",
                     "dump\n"
                     "panel-click close\n"
                     "frames 2\n"
                     "dump\n"
                     "panel-click close\n"
                     "press food\n"
                     "frames 2\n"
                     "dump\n"
                     "frames 1200\n"
                     "dump\n"
                     "tap 9 -9\n"
                     "dump\n");
    ASSERT_EQ(lines.size(), 5u);
    const auto& first = lines[0];
    EXPECT_EQ(first["state"], "NORMAL");
    EXPECT_EQ(first["hunger"], "70%");
    EXPECT_EQ(first["water"], "100%");
    EXPECT_EQ(first["day"], "Day 1");
    EXPECT_EQ(first["size"], "5.000005cm");  // a little over six seconds old
    EXPECT_EQ(first["name"], "Hedgehog");
    EXPECT_EQ(first["lang"], "en");
    EXPECT_EQ(first["bgm"], "bgm_1");
    EXPECT_EQ(first["pellets"], 0);
    EXPECT_EQ(first["dirt"], 0);
    EXPECT_EQ(first["buttons"]["pool"], false);
    EXPECT_EQ(first["dialog"]["title"], "Welcome, little Hedgehog!");
    EXPECT_EQ(first["prefs"]["firstBootFlag"], 1);
    EXPECT_EQ(first["prefs"]["playerType"], 1);
    EXPECT_EQ(lines[1]["dialog"]["title"], "Feed your Hedgehog");
    EXPECT_EQ(lines[2]["pellets"], 1);
    EXPECT_EQ(lines[2]["dialog"], nullptr);
    EXPECT_EQ(lines[3]["pellets"], 0);
    EXPECT_EQ(lines[3]["hunger"], "80%");
    // A tap outside the home sends the pet to its nearest corner.
    EXPECT_EQ(lines[4]["anim"], "Dash");
}

TEST(SimScriptTest, ColdStartsDaysLaterGrowTheGraceRevivesThenALaterDeathResets) {
    TempDir dir;
    auto first = run(dir, "2024-01-01T00:00:00Z", "dump\n");
    ASSERT_EQ(first.size(), 1u);

    // Two days and an hour later: the growth dialog, day 3, 51 points of hunger gone.
    auto later = run(dir, "2024-01-03T01:00:00Z", "dump\n");
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0]["state"], "NORMAL");
    EXPECT_EQ(later[0]["day"], "Day 3");
    EXPECT_EQ(later[0]["hunger"], "19%");
    EXPECT_EQ(later[0]["water"], "71%");
    EXPECT_EQ(later[0]["dirt"], 2);
    EXPECT_EQ(later[0]["dialog"]["title"], "Your pet has grown!");
    EXPECT_NE(later[0]["dialog"]["msg"].get<std::string>().find("Hedgehog has grown!"), std::string::npos);

    // Four days after that the pet has starved: the first death is forgiven without a word. The
    // water text catches up with the fresh water at its next refresh (every 10 s).
    auto starved = run(dir, "2024-01-07T02:00:00Z", "frames 600\ndump\n");
    ASSERT_EQ(starved.size(), 1u);
    EXPECT_EQ(starved[0]["state"], "NORMAL");
    EXPECT_EQ(starved[0]["hunger"], "100%");
    EXPECT_EQ(starved[0]["water"], "100%");
    EXPECT_EQ(starved[0]["dialog"], nullptr);
    EXPECT_EQ(starved[0]["prefs"]["DIE_COUNT_SAVE_KEY"], 1);

    // Four more days: this death ends the game; closing the dialog brings the farewell, then a new pet.
    auto died = run(dir, "2024-01-11T03:00:00Z",
                    "dump\n"
                    "press food\n"
                    "panel-click close\n"
                    "advance 11\n"  // the farewell
                    "frames 3\n"
                    "dump\n");
    ASSERT_EQ(died.size(), 2u);
    EXPECT_EQ(died[0]["state"], "CANT_UPDATE_WAITING");
    EXPECT_EQ(died[0]["dialog"]["title"], "");
    EXPECT_NE(died[0]["dialog"]["msg"].get<std::string>().find("Hedgehog has passed away"),
              std::string::npos);
    EXPECT_EQ(died[0]["pellets"], 0) << "buttons do nothing while the die dialog is open";
    const auto& reborn = died[1];
    EXPECT_EQ(reborn["state"], "NORMAL");
    EXPECT_EQ(reborn["name"], "Hedgehog");
    EXPECT_EQ(reborn["day"], "Day 1");
    EXPECT_EQ(reborn["hunger"], "100%");
    EXPECT_EQ(reborn["water"], "100%");
    EXPECT_EQ(reborn["dialog"]["title"], "Welcome, little Hedgehog!");
    EXPECT_EQ(reborn["prefs"]["DIE_COUNT_SAVE_KEY"], 1);
    EXPECT_EQ(reborn["prefs"]["poolLv"], 0);
    EXPECT_EQ(reborn["prefs"]["firstBootFlag"], 1);
}

TEST(SimScriptTest, BadArgumentsAnswerClearErrors) {
    TempDir dir;
    auto r = runHoglet(args(dir, "2024-01-01T00:00:00Z"), "press\ntap 1\ntap x 2\n");
    EXPECT_EQ(r.exitCode, 1);
    auto lines = r.jsonLines();
    ASSERT_EQ(lines.size(), 3u);
    for (auto& l : lines) EXPECT_TRUE(l.contains("error")) << l;
    // Before the main scene is up, press and tap say so.
    EXPECT_NE(lines[0]["error"].get<std::string>().find("press"), std::string::npos);
}

TEST(SimScriptTest, TheSameSessionWithTheSameSeedAndClockGivesTheSameDump) {
    const std::string script =
        "panel-click close\npanel-click close\n"
        "press food\nframes 300\ntap -1.5 2\nframes 200\npress water\nframes 400\n"
        "panel-click close\nskip 200000\nframes 700\ndump\n";
    std::vector<nlohmann::json> dumps;
    for (int i = 0; i < 2; ++i) {
        TempDir dir;
        auto a = args(dir, "2024-02-01T00:00:00Z");
        a.insert(a.end(), {"--seed", "7"});
        auto r = runHoglet(a, "frames 400\n" + script);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        auto lines = r.jsonLines();
        ASSERT_EQ(lines.size(), 1u) << r.out;
        dumps.push_back(lines[0]);
    }
    for (const char* field :
         {"state", "hunger", "water", "day", "size", "name", "scale", "anim", "pellets", "dirt"})
        EXPECT_EQ(dumps[0][field], dumps[1][field]) << field;
    EXPECT_EQ(dumps[0]["water"], "67%");
    EXPECT_EQ(dumps[0]["dirt"], 3);
}

TEST(SimScriptTest, StartOverAsksAndOnlyOkWipesThePet) {
    TempDir dir;
    // Cancel and the close cross both back out of the question; OK starts a new pet (after its farewell).
    auto lines = run(dir, "2024-01-01T00:00:00Z",
                     "panel-click close\nframes 2\npanel-click close\nframes 2\n"
                     "press menu\nframes 30\npress name\nframes 30\npanel-click ok\nframes 2\ndump\n"
                     "press reset\nframes 2\ndump\npanel-click cancel\nframes 30\ndump\n"
                     "press reset\nframes 2\npanel-click close\nframes 30\ndump\n"
                     "press reset\nframes 2\npanel-click ok\nadvance 11\nframes 30\ndump\n");
    ASSERT_EQ(lines.size(), 5u);
    const std::string name = lines[0]["name"];
    ASSERT_NE(name, "Hedgehog");
    EXPECT_EQ(lines[1]["dialog"]["question"], true);
    EXPECT_EQ(lines[1]["dialog"]["msg"].get<std::string>().find("Hedgehog") != std::string::npos, true);
    EXPECT_EQ(lines[1]["panelTexts"]["dialog"]["ok"], "OK");
    EXPECT_EQ(lines[1]["panelTexts"]["dialog"]["cancel"], "Cancel");
    for (int i : {2, 3}) {
        EXPECT_EQ(lines[i]["dialog"], nullptr) << i;
        EXPECT_EQ(lines[i]["state"], "NORMAL") << i;
        EXPECT_EQ(lines[i]["name"], name) << i;
        EXPECT_EQ(lines[i]["prefs"]["firstSaveDate"], lines[0]["prefs"]["firstSaveDate"]) << i;
    }
    EXPECT_EQ(lines[4]["name"], "Hedgehog");
}

TEST(SimScriptTest, NamesAreTrimmedEmptyOnesRefusedAndADamagedPoolStartsOver) {
    TempDir dir;
    auto lines = run(dir, "2024-01-01T00:00:00Z",
                     "panel-click close\nframes 2\npanel-click close\nframes 2\n"
                     "prefs-set NAMEPATH text 7,,abc,99\n"
                     "press menu\nframes 30\npress name\nframes 30\ndump\n"
                     "input \\n \\n\npanel-click ok\nframes 2\ndump\n"
                     "input   Spi\\nke  \\n\npanel-click ok\nframes 2\ndump\n");
    ASSERT_EQ(lines.size(), 3u);
    // The damaged pool is rebuilt with all 44 positions, and a real suggestion is offered.
    const std::string pool = lines[0]["prefs"]["NAMEPATH"];
    EXPECT_EQ(std::count(pool.begin(), pool.end(), ','), 43) << pool;
    EXPECT_FALSE(lines[0]["panelTexts"]["name"]["Text"].get<std::string>().empty());
    // Only blanks and line breaks: refused, the panel stays and the pet keeps its name.
    EXPECT_EQ(lines[1]["panels"], nlohmann::json::array({"name"}));
    EXPECT_EQ(lines[1]["name"], "Hedgehog");
    EXPECT_EQ(lines[1]["prefs"]["NAMEPATH"], pool);
    EXPECT_EQ(lines[2]["panels"], nlohmann::json::array());
    EXPECT_EQ(lines[2]["name"], "Spike");
    EXPECT_EQ(lines[2]["prefs"]["playerName"], "Spike");
}

TEST(SimScriptTest, SuggestionsSpeakEachLanguageAtTheSamePosition) {
    struct Case {
        const char* lang;
        const char* name34;
    };
    // Position 34 is 果冻 in the Simplified Chinese list; Traditional writes the same name.
    for (auto c :
         {Case{"zh-Hans", "果冻"}, {"zh-Hant", "果凍"}, {"en", "Cookie"}, {"ja", "みかん"}, {"ko", "짱구"}}) {
        SCOPED_TRACE(c.lang);
        TempDir dir;
        auto lines = runScript(dir, {.lang = c.lang},
                               "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n"
                               "prefs-set NAMEPATH text 34\npress menu\nframes 30\npress name\nframes 30\n"
                               "dump\npanel-click ok\nframes 2\ndump\n");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["panelTexts"]["name"]["Text"], c.name34);
        EXPECT_EQ(lines[1]["name"], c.name34);
        EXPECT_EQ(lines[1]["prefs"]["NAMEPATH"], "");
    }
}

TEST(SimScriptTest, TheDeviceLocaleIsReadAsARealLocaleCode) {
    struct Case {
        const char* locale;
        const char* lang;
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", "ko"}, {"kok_IN", "en"},       {"ja_JP@euro", "ja"},  {"jam", "en"},
        {"zh_TW.UTF-8", "tc"}, {"zh-Hans-TW", "sc"},   {"zh-Hant-CN", "tc"},  {"zh_CN", "sc"},
        {"zh", "tc"},          {"zh_SG.GB2312", "sc"}, {"fr_FR.UTF-8", "en"}, {"C.UTF-8", "en"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.locale);
        TempDir dir;
        auto lines = runScript(dir, {.lang = c.locale}, "frames 400\ndump\n");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["lang"], c.lang);
    }
}

TEST(SimScriptTest, TheDayLabelFollowsMidnightWhileOpenAndGaugesStayWithin0And100) {
    TempDir dir;
    auto first = run(dir, "2024-01-10T00:00:00Z",
                     "panel-click close\nframes 2\npanel-click close\nframes 2\ndump\n"
                     "skip 86400\nframes 40\ndump\nquit\n");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["day"], "Day 1");
    EXPECT_EQ(first[1]["day"], "Day 2") << "a day later without leaving the game";
    // The device clock set back nine days: the gauges show at most 100 %, the saved moments stay.
    auto back = run(dir, "2024-01-02T00:00:00Z", "panel-click close\nframes 700\ndump\n");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]["hunger"], "100%");
    EXPECT_EQ(back[0]["water"], "100%");
    EXPECT_EQ(back[0]["prefs"]["firstSaveDate"], first[1]["prefs"]["firstSaveDate"]);
}

namespace {

// Feeds the pet and follows it frame by frame until the pellet is gone and a second more: the dumps'
// sounds, in order, with the frame each was asked for (0 = the frame the pellet was eaten).
std::vector<std::pair<int, std::string>> soundsOfAMeal(const std::string& setup) {
    TempDir dir;
    std::string script = "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n" + setup +
                         "dump\npress food\n";
    for (int i = 0; i < 600; ++i) script += "frames 1\ndump\n";
    auto lines = runScript(
        dir,
        {.clock = "2024-01-01T00:00:00Z", .lang = "en", .extra = {"--set", "ads.outcome.level_win=failed"}},
        script);
    std::vector<std::pair<int, std::string>> heard;
    int eatenAt = -1;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (eatenAt < 0 && lines[i]["pellets"] == 0 && lines[i - 1]["pellets"] == 1)
            eatenAt = static_cast<int>(i);
        for (const auto& s : lines[i]["sounds"]) heard.push_back({static_cast<int>(i), s.get<std::string>()});
    }
    EXPECT_GT(eatenAt, 0) << "the pellet was never eaten";
    for (auto& [frame, name] : heard) frame -= eatenAt;
    return heard;
}

int firstFrame(const std::vector<std::pair<int, std::string>>& heard, const std::string& name) {
    for (const auto& [frame, n] : heard)
        if (n == name) return frame;
    return -1000;
}

}  // namespace

TEST(SimScriptTest, TheBiteIsHeardTheMomentThePetEatsWithOrWithoutMusic) {
    // With the music on: the bite in the very frame the pellet goes, the chewing 0.1 s later (at 60
    // frames a second), the swallow 3 s after the bite.
    auto withMusic = soundsOfAMeal("");
    EXPECT_EQ(firstFrame(withMusic, "bite"), 0);
    int eat = firstFrame(withMusic, "eat");
    EXPECT_GE(eat, 5);
    EXPECT_LE(eat, 8);
    int swallow = firstFrame(withMusic, "swallowing");
    EXPECT_GE(swallow, 179);
    EXPECT_LE(swallow, 182);
    // With the music off the pet's own sounds are silent, as ever; the bite still answers the meal.
    auto noMusic = soundsOfAMeal("prefs-set CURRENT_BGM_INDEX_SAVE_KEY int 2\n");
    EXPECT_EQ(firstFrame(noMusic, "bite"), 0);
    EXPECT_EQ(firstFrame(noMusic, "eat"), -1000);
    EXPECT_EQ(firstFrame(noMusic, "swallowing"), -1000);
    // With the sound switched off nothing at all.
    auto muted = soundsOfAMeal("press sound\n");
    EXPECT_TRUE(muted.empty()) << muted.size() << " sounds, the first " << muted.front().second;
}

TEST(SimScriptTest, TheLivingHomeMovesEightToTwelveTimesASecondWhateverThePetDoes) {
    // Ten seconds of a resting game in each home, the pet left to itself (waiting, looking about,
    // walking, curling up), then ten while it dashes to pellets and eats them.
    TempDir dir;
    std::string script = "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n";
    for (int level : {0, 3, 5, 8}) {
        script += "prefs-set poolLv int " + std::to_string(level) + "\nframes 40\ndump\nframes 600\ndump\n";
    }
    script += "dump\n";
    for (int i = 0; i < 5; ++i) script += "press food\nframes 120\n";
    script += "dump\n";
    auto lines = runScript(dir,
                           {.clock = "2024-01-01T00:00:00Z",
                            .lang = "en",
                            .seed = "4",
                            .extra = {"--set", "ads.outcome.level_win=failed"}},
                           script);
    ASSERT_EQ(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); i += 2) {
        const auto& from = lines[i]["look"];
        const auto& to = lines[i + 1]["look"];
        EXPECT_EQ(from["home"], to["home"]);
        EXPECT_EQ(to["lifeFps"], 8.0);
        double ticks = to["lifeTicks"].get<double>() - from["lifeTicks"].get<double>();
        // (One tick less for where the ten seconds fall between two ticks.)
        double perSecond = (ticks + 1) / 10.0;
        EXPECT_GE(perSecond, 8.0) << to["home"] << " while the pet " << to.dump();
        EXPECT_LE(perSecond, 12.0) << to["home"];
    }
}
