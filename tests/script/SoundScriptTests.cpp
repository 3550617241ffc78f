// Sound that works, through the real binary (headless sound records what is played): the feedback
// sounds of the player's own actions follow the Sound switch alone, with or without a music track,
// and are heard on every button, those that open an ad (food, water, the video button) too; the
// pet's own sounds keep to the music track; Sound off and on again brings the chosen track back.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/ScriptSession.h"

namespace {

using nlohmann::json;

const char* kBoot = "frames 400\npanel-click close\nframes 2\npanel-click close\nframes 2\n";

std::vector<std::string> heard(const json& dump) {
    std::vector<std::string> out;
    for (const auto& s : dump["sounds"]) out.push_back(s.get<std::string>());
    return out;
}

int count(const std::vector<std::string>& sounds, const std::string& name) {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
}

}  // namespace

TEST(SoundScript, FeedbackSoundsFollowTheSoundSwitchAloneAndEveryButtonClicks) {
    // One round of the player's actions, a dump after each: food, water (closing its dialog), a photo,
    // the gift box's video, the video button's, and the menu opened and closed by its buttons.
    const std::string round =
        "click food\nframes 120\ndump\n"
        "click water\nframes 240\npanel-click close\nframes 2\ndump\n"
        "click picture\nframes 90\ndump\n"
        "click gift\nframes 5\nad-close\nframes 30\ndump\n"
        "click video\nframes 5\nad-close\nframes 30\ndump\n"
        "click menu\nframes 30\nclick menu_close\nframes 30\ndump\n";
    struct Case {
        const char* name;
        const char* setup;  // before the game starts
        bool music, sound;
    };
    const Case cases[] = {
        {"music on", "", true, true},
        {"music off", "prefs-set CURRENT_BGM_INDEX_SAVE_KEY int 2\n", false, true},
        {"sound off", "prefs-set CONFIG_SAVE_KEYSOUND int 1\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto lines = runScript(dir,
                               {.lang = "en",
                                .extra = {"--set", "permissions.storage=granted", "--set",
                                          "device.picturesPath=" + dir.path() + "/pictures"}},
                               std::string(c.setup) + kBoot + "dump\n" + round);
        ASSERT_EQ(lines.size(), 7u);
        if (!c.sound) {
            for (size_t i = 1; i < lines.size(); ++i)
                EXPECT_EQ(heard(lines[i]), std::vector<std::string>{}) << i;
            continue;
        }
        auto food = heard(lines[1]), water = heard(lines[2]), photo = heard(lines[3]), gift = heard(lines[4]),
             video = heard(lines[5]), menu = heard(lines[6]);
        EXPECT_EQ(count(food, "click"), 1) << lines[1]["sounds"];
        EXPECT_EQ(count(water, "click"), 2) << lines[2]["sounds"];  // its button, its dialog's
        EXPECT_EQ(count(water, "pour"), 1) << lines[2]["sounds"];
        EXPECT_EQ(count(photo, "click"), 1) << lines[3]["sounds"];
        EXPECT_EQ(count(photo, "photo"), 1) << lines[3]["sounds"];
        EXPECT_EQ(count(gift, "click"), 1) << lines[4]["sounds"];
        EXPECT_EQ(count(gift, "reward"), 1) << lines[4]["sounds"];
        EXPECT_EQ(count(video, "click"), 1) << lines[5]["sounds"];
        EXPECT_EQ(count(video, "reward"), 1) << lines[5]["sounds"];
        EXPECT_EQ(count(menu, "click"), 2) << lines[6]["sounds"];
        // The pet's own sounds and the water change's chime keep to the music track.
        EXPECT_EQ(count(water, "shine3"), c.music ? 1 : 0) << lines[2]["sounds"];
        int petSounds = 0;
        for (const auto& l : lines) petSounds += count(heard(l), "eat") + count(heard(l), "swallowing");
        if (c.music) {
            EXPECT_GT(petSounds, 0);
        } else {
            EXPECT_EQ(petSounds, 0);
        }
    }
}

TEST(SoundScript, SoundOffAndOnAgainResumesTheChosenTrack) {
    TempDir dir;
    auto lines = runScript(dir, {.lang = "en"},
                           std::string(kBoot) +
                               "press menu\nframes 30\ndump\n"
                               "click sound\nframes 2\ndump\nclick sound\nframes 2\ndump\n"
                               // the track changed while the sound is off plays once it is on
                               "click sound\nclick bgm\nframes 2\ndump\nclick sound\nframes 2\ndump\n"
                               // with the music switched off, sound on again stays without music
                               "click bgm\nclick sound\nclick sound\nframes 2\ndump\n");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0]["bgm"], "bgm_1");
    EXPECT_EQ(lines[0]["panelTexts"]["menu"]["bgm"], "BGM: 1");
    EXPECT_EQ(lines[1]["bgm"], nullptr);
    EXPECT_EQ(lines[1]["prefs"]["CONFIG_SAVE_KEYSOUND"], 1);
    EXPECT_EQ(lines[2]["bgm"], "bgm_1") << "Sound on again, and the menu says BGM: 1";
    EXPECT_EQ(lines[2]["prefs"]["CONFIG_SAVE_KEYSOUND"], 0);
    EXPECT_EQ(lines[3]["bgm"], nullptr);
    EXPECT_EQ(lines[3]["panelTexts"]["menu"]["bgm"], "BGM: 2");
    EXPECT_EQ(lines[4]["bgm"], "bgm_2");
    EXPECT_EQ(lines[5]["panelTexts"]["menu"]["bgm"], "BGM: Off");
    EXPECT_EQ(lines[5]["bgm"], nullptr);
}
