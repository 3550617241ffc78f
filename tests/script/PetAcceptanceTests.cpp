// Acceptance: the real binary plays a pet's whole life in one session: it is born, fed, named, grows,
// gets its water changed, lives through a year (starving once on the way, which is forgiven), moves to
// a bigger home, dies for good and is followed by a new pet. The app is sent to the background and
// brought back around each jump of the clock, as a player who closes the app for days would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ScriptSession.h"

namespace {

std::vector<std::string> args(const TempDir& dir, const std::string& clock, const std::string& lang) {
    return scriptArgs(dir, {.clock = clock, .lang = lang, .seed = "11"});
}

// Days spent away, with the app in the background, then one frame for the return to be handled.
std::string away(long days) {
    return "pause\nskip " + std::to_string(days * 86400) + "\nresume\nframes 3\n";
}

bool contains(const nlohmann::json& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

double sizeCm(const nlohmann::json& dump) {
    std::string text = dump["size"].get<std::string>();
    EXPECT_EQ(text.substr(text.size() - 2), "cm") << text;
    return std::stod(text);
}

}  // namespace

TEST(PetAcceptance, APetIsBornFedGrowsMovesHomeDiesOnceForgivenThenDiesAndIsReborn) {
    TempDir dir;
    const std::string script =
        "frames 400\n"
        "dump\n"  // 0: born, first tutorial dialog
        "panel-click close\nframes 2\n"
        "dump\n"  // 1: second tutorial dialog
        "panel-click close\n"
        "press food\nframes 2\n"
        "dump\n"  // 2: a pellet falls
        "frames 1200\n"
        "dump\n"  // 3: eaten
        "press menu\nframes 30\npress name\nframes 30\npanel-click ok\nframes 2\n"
        "dump\n"  // 4: named
        + away(1) +
        "dump\n"  // 5: a day later
        "press water\nframes 300\n"
        "dump\n"  // 6: water changed, end dialog
        "panel-click close\nframes 2\n" +
        away(365) +
        "frames 40\n"  // the size refreshes on its half-second timer
        "dump\n"       // 7: starved during the year, forgiven; outgrown its home
        "press pool\nframes 2\n"
        "dump\n"  // 8: the move is offered
        "panel-click ok\nframes 400\n"
        "dump\n"  // 9: in the bigger home
        + away(5) +
        "dump\n"                                     // 10: starved again: the end
        "panel-click close\nadvance 11\nframes 3\n"  // the farewell plays, then the new pet comes
        "dump\n";                                    // 11: a new pet
    auto r = runHoglet(args(dir, "2024-01-01T00:00:00Z", "en"), script);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    auto d = r.jsonLines();
    ASSERT_EQ(d.size(), 12u) << r.out;

    // Born: the new game's tutorial names the pet with the default name; hunger starts at 70.
    EXPECT_EQ(d[0]["state"], "NORMAL");
    EXPECT_EQ(d[0]["name"], "Hedgehog");
    EXPECT_EQ(d[0]["day"], "Day 1");
    EXPECT_EQ(d[0]["hunger"], "70%");
    EXPECT_EQ(d[0]["water"], "100%");
    EXPECT_NEAR(sizeCm(d[0]), 5.0, 0.001);
    EXPECT_EQ(d[0]["dirt"], 0);
    EXPECT_EQ(d[0]["buttons"]["pool"], false);
    EXPECT_EQ(d[0]["buttons"]["bgm"], "BGM: 1");
    EXPECT_EQ(d[0]["buttons"]["lang"], "English");
    EXPECT_EQ(d[0]["bgm"], "bgm_1");
    EXPECT_EQ(d[0]["dialog"]["title"], "Welcome, little Hedgehog!");
    EXPECT_EQ(d[0]["dialog"]["msg"],
              "From today you'll look after this Hedgehog.\nYou can change its name in the menu.");
    EXPECT_EQ(d[0]["prefs"]["firstBootFlag"], 1);
    EXPECT_EQ(d[0]["prefs"]["playerType"], 1);
    EXPECT_EQ(d[0]["prefs"]["playerName"], "Hedgehog");
    EXPECT_EQ(d[1]["dialog"]["title"], "Feed your Hedgehog");
    EXPECT_EQ(d[1]["dialog"]["msg"],
              "Tap the Food button to drop some food.\n"
              "Your Hedgehog gets hungry over time, so don't forget to feed it!");

    // Fed: the pellet falls, the pet dashes and eats it, +10.
    EXPECT_EQ(d[2]["dialog"], nullptr);
    EXPECT_EQ(d[2]["pellets"], 1);
    EXPECT_EQ(d[2]["anim"], "Dash");
    EXPECT_EQ(d[3]["pellets"], 0);
    EXPECT_EQ(d[3]["hunger"], "80%");
    EXPECT_EQ(d[3]["prefs"]["hungryParam"], 80);

    // Named from the suggestions.
    const std::string name = d[4]["name"].get<std::string>();
    EXPECT_NE(name, "Hedgehog");
    EXPECT_EQ(d[4]["prefs"]["playerName"], name);
    EXPECT_EQ(d[4]["panels"], nlohmann::json::array());

    // A day later: day 2, a day's growth, 25 points of hunger and 14 of water gone, one dirt object.
    EXPECT_EQ(d[5]["state"], "NORMAL");
    EXPECT_EQ(d[5]["dialog"], nullptr) << "no growth dialog on a return from the background";
    EXPECT_EQ(d[5]["day"], "Day 2");
    EXPECT_NEAR(sizeCm(d[5]), 5.0 + 5 * 5.5 / 365, 0.001);
    EXPECT_EQ(d[5]["hunger"], "55%");
    EXPECT_EQ(d[5]["water"], "86%");
    EXPECT_EQ(d[5]["dirt"], 1);
    EXPECT_TRUE(contains(d[5]["analytics"], "/Boot/Day2")) << d[5]["analytics"];

    // The water change: clean water, the end dialog; closing it records the review moment.
    EXPECT_EQ(d[6]["state"], "NORMAL");
    EXPECT_EQ(d[6]["water"], "100%");
    EXPECT_EQ(d[6]["dirt"], 0);
    EXPECT_EQ(d[6]["dialog"]["title"], "Fresh water!");
    EXPECT_EQ(d[6]["dialog"]["msg"], "The water is clean and clear again.\nIt looks so comfy!");
    EXPECT_FALSE(d[6]["prefs"].contains("reviewFlag"));

    // A year away: the pet starved meanwhile, and this first death is forgiven without a word. It has
    // outgrown its home, so the move button shows.
    const auto& year = d[7];
    EXPECT_EQ(year["state"], "NORMAL");
    EXPECT_EQ(year["dialog"], nullptr);
    EXPECT_EQ(year["hunger"], "100%");
    EXPECT_EQ(year["water"], "100%");
    EXPECT_EQ(year["day"], "Day 367");
    EXPECT_EQ(year["name"], name);
    EXPECT_EQ(year["prefs"]["DIE_COUNT_SAVE_KEY"], 1);
    EXPECT_EQ(year["prefs"]["reviewFlag"], 1);
    EXPECT_EQ(year["buttons"]["pool"], true);
    EXPECT_GE(year["scale"][1].get<double>(), 6.5);
    EXPECT_NEAR(sizeCm(year), 5.0 + 5 * 5.5 / 365 * 366, 0.001);

    // Moving home: the offer, then the bigger home halves the drawn scale and hides the button.
    EXPECT_EQ(d[8]["state"], "WAITING");
    EXPECT_EQ(d[8]["dialog"]["title"], "Moving day!");
    EXPECT_EQ(d[8]["dialog"]["msg"], "Your Hedgehog has outgrown this home.\nMove to a bigger one?");
    const auto& moved = d[9];
    EXPECT_EQ(moved["state"], "NORMAL");
    EXPECT_EQ(moved["dialog"], nullptr);
    EXPECT_EQ(moved["prefs"]["poolLv"], 1);
    EXPECT_EQ(moved["buttons"]["pool"], false);
    EXPECT_NEAR(moved["scale"][1].get<double>(), year["scale"][1].get<double>() / 2, 0.001);

    // Five more days away: starved again, and this time it is the end. The interface and the pet are
    // hidden; the dialog names the pet and the newcomer.
    const auto& dead = d[10];
    EXPECT_EQ(dead["state"], "CANT_UPDATE_WAITING");
    EXPECT_EQ(dead["hunger"], "0%");
    EXPECT_EQ(dead["water"], "29%");
    EXPECT_EQ(dead["name"], nullptr) << "the pet is hidden";
    EXPECT_EQ(dead["farewell"]["phase"], "quiet");
    EXPECT_EQ(dead["bgm"], "bgm_farewell");
    EXPECT_EQ(dead["banner"], false);
    EXPECT_EQ(dead["dialog"]["title"], "");
    EXPECT_EQ(dead["dialog"]["msg"], name +
                                         " has passed away...\nThank you for all your love.\n"
                                         "A new little Hedgehog is on its way.");

    // Reborn: a new adoption in the first home with the default name, full and in clean water; the
    // death grace stays used.
    const auto& reborn = d[11];
    EXPECT_TRUE(contains(reborn["analytics"], "/Die/Day372")) << reborn["analytics"];
    EXPECT_EQ(reborn["state"], "NORMAL");
    EXPECT_EQ(reborn["name"], "Hedgehog");
    EXPECT_EQ(reborn["day"], "Day 1");
    EXPECT_EQ(reborn["size"], "5.000000cm");
    EXPECT_EQ(reborn["hunger"], "100%");
    EXPECT_EQ(reborn["water"], "100%");
    EXPECT_EQ(reborn["dirt"], 0);
    EXPECT_EQ(reborn["pellets"], 0);
    EXPECT_EQ(reborn["buttons"]["pool"], false);
    EXPECT_EQ(reborn["dialog"]["title"], "Welcome, little Hedgehog!");
    EXPECT_EQ(reborn["prefs"]["poolLv"], 0);
    EXPECT_EQ(reborn["prefs"]["playerName"], "Hedgehog");
    EXPECT_EQ(reborn["prefs"]["DIE_COUNT_SAVE_KEY"], 1);
    EXPECT_EQ(reborn["prefs"]["firstBootFlag"], 1);
    EXPECT_EQ(reborn["prefs"]["reviewFlag"], 1) << "a reset keeps what it does not own";
}

// A cold start a day after the first launch, in Japanese: the growth dialog's full text, with its fixed
// title, and the labels in that language.
TEST(PetAcceptance, ColdStartNextDayInJapaneseShowsTheGrowthDialogAndJapaneseLabels) {
    TempDir dir;
    auto first = runHoglet(args(dir, "2024-01-01T00:00:00Z", "ja"), "frames 400\ndump\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto born = first.jsonLines();
    ASSERT_EQ(born.size(), 1u);
    EXPECT_EQ(born[0]["dialog"]["title"], "ハリネズミがやってきた！");
    EXPECT_EQ(born[0]["buttons"]["bgm"], "BGM: 1");
    EXPECT_EQ(born[0]["buttons"]["lang"], "日本語");

    auto next = runHoglet(args(dir, "2024-01-02T00:00:30Z", "ja"), "frames 400\ndump\n");
    ASSERT_EQ(next.exitCode, 0) << next.err;
    auto d = next.jsonLines();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["state"], "NORMAL");
    EXPECT_EQ(d[0]["day"], "2日目");
    EXPECT_EQ(d[0]["hunger"], "45%");
    EXPECT_EQ(d[0]["water"], "86%");
    EXPECT_EQ(d[0]["name"], "ハリネズミ");
    const std::string size = d[0]["size"].get<std::string>();
    EXPECT_EQ(d[0]["dialog"]["title"], "ペットが大きくなったよ！");
    // The dialog's size was read a moment before the label's last refresh: compare its shape and the
    // first decimals.
    const std::string msg = d[0]["dialog"]["msg"].get<std::string>();
    const std::string head = "ハリネズミが大きくなったよ！\nいまの大きさは";
    ASSERT_EQ(msg.substr(0, head.size()), head) << msg;
    EXPECT_EQ(msg.substr(head.size(), 4), size.substr(0, 4)) << msg;
    EXPECT_EQ(msg.substr(msg.size() - std::string("cmだよ").size()), "cmだよ") << msg;
}
