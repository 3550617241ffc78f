// The music player through the recording audio backend: plays, cross-fades, stops, effects, mute.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/AudioManager.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/backends/headless/RecordingAudio.h"
#include "engine/ui/UI.h"
#include "support/GameFixture.h"

namespace {

// Drives the music player in a booted game world and compares the sound calls a recording backend
// receives with the state of the player's own sources. The fixture keeps its world current for the
// whole test, so AudioManager::Instance() is asked inside a running game. Each test acts on the
// manager, lets frames pass where a fade or the debug panel needs them, then reads back through
// events() and sources().
struct Music : ::testing::Test {
    GameFixture fx;
    // Declared after fx because members are built in order and destroyed in reverse: the scope
    // needs an existing world and must end before the fixture does.
    engine::WorldScope running{fx.world()};
    AudioManager* audio = nullptr;
    void SetUp() override {
        fx.step();
        audio = AudioManager::Instance();
        ASSERT_NE(audio, nullptr);
        // Drops what start-up recorded, so event counts include only the test's own sounds.
        fx.audio().takeEvents();
    }
    // Filters a copy by kind without draining the log, so repeated calls in one test see
    // everything since SetUp.
    std::vector<engine::RecordingAudio::Event> events(const std::string& what) {
        std::vector<engine::RecordingAudio::Event> out;
        for (auto& e : fx.audio().events())
            if (e.what == what) out.push_back(e);
        return out;
    }
    // Tests index into this order: 0 loops and starts silent, 2 is the source that does not loop.
    std::vector<engine::AudioSource*> sources() {
        return audio->object().getComponents<engine::AudioSource>();
    }
};

}  // namespace

TEST_F(Music, TheManagerLivesOnItsOwnObjectWithTwoMusicSourcesAnEffectSourceAndAListener) {
    EXPECT_EQ(audio->name(), "AudioManager");
    EXPECT_TRUE(audio->object().keptAcrossLoads());
    ASSERT_EQ(sources().size(), 3u);
    EXPECT_TRUE(sources()[0]->loop);
    EXPECT_FLOAT_EQ(sources()[0]->volume(), 0);
    EXPECT_FALSE(sources()[2]->loop);
    EXPECT_NE(audio->object().getComponent<engine::AudioListener>(), nullptr);
    EXPECT_EQ(AudioManager::Instance(), audio);
}

TEST_F(Music, TheTrackAlreadyPlayingIsNotRestarted) {
    audio->PlayBgm("bgm_1");
    audio->PlayBgm("bgm_1");
    // Two calls with the same name leave a single "play" event, so the second neither restarts nor
    // layers the track.
    ASSERT_EQ(events("play").size(), 1u);
    EXPECT_EQ(events("play")[0].clip, "bgm_1");
    EXPECT_EQ(audio->currentBgmName(), "bgm_1");
    EXPECT_FLOAT_EQ(audio->CurrentSource()->volume(), 1.0f);
}

TEST_F(Music, ACrossFadeRaisesTheNewTrackWhileTheOldOneFallsAndStops) {
    audio->PlayBgm("bgm_1");
    engine::AudioSource* first = audio->CurrentSource();
    audio->PlayBgmCrossFade("bgm_2");
    engine::AudioSource* second = audio->CurrentSource();
    ASSERT_NE(first, second);
    fx.step();
    EXPECT_TRUE(second->isPlaying());
    // With the step above, about 0.52 s have passed, near the middle of the fade; the 0.3 to 0.7
    // bounds leave room for frame timing.
    fx.advance(0.5);
    EXPECT_GT(second->volume(), 0.3f);
    EXPECT_LT(second->volume(), 0.7f);
    EXPECT_GT(first->volume(), 0.3f);
    EXPECT_LT(first->volume(), 0.7f);
    // Brings the total past 1.1 s, when the fade is over: the old source is stopped and its clip
    // released, not just silenced.
    fx.advance(0.6);
    EXPECT_FLOAT_EQ(second->volume(), 1.0f);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(first->clip, nullptr);
    EXPECT_EQ(audio->currentBgmName(), "bgm_2");
}

TEST_F(Music, WithALowRatioTheNewTrackWaitsForMostOfTheFade) {
    audio->TimeToFade = 2;
    audio->CrossFadeRatio = 0.25f;
    audio->PlayBgm("bgm_1");
    audio->PlayBgmCrossFade("bgm_2");
    engine::AudioSource* second = audio->CurrentSource();
    fx.advance(1.4);
    // The two checks bracket 1.5 s, which is 2 * (1 - 0.25): still silent at 1.4 s, playing at 1.6
    // s.
    EXPECT_FALSE(second->isPlaying());
    fx.advance(0.2);
    EXPECT_TRUE(second->isPlaying());
}

TEST_F(Music, AfterAnImmediateStopTheNextTrackUsesTheFirstSource) {
    audio->PlayBgm("bgm_1");
    audio->PlayBgm("bgm_2");
    EXPECT_EQ(audio->CurrentSource(), sources()[0]);  // each play stops all and starts on the first free
    audio->StopBgmImmediately();
    // No frame is stepped before these checks: the immediate stop clears source and name within
    // the call.
    EXPECT_EQ(audio->CurrentSource(), nullptr);
    EXPECT_EQ(audio->currentBgmName(), "");
    audio->PlayBgm("bgm_1");
    EXPECT_EQ(audio->CurrentSource(), sources()[0]);
}

TEST_F(Music, StopBgmFadesTheTrackOut) {
    audio->PlayBgm("bgm_1");
    audio->StopBgm();
    fx.advance(0.5);
    // Halfway through the fade the manager still reports its source, unlike after an immediate
    // stop.
    EXPECT_TRUE(audio->CurrentSource()->isPlaying());
    fx.advance(0.6);
    EXPECT_FALSE(sources()[0]->isPlaying());
}

TEST_F(Music, EffectsPlayOverTheMusicAndShareTheCacheWithIt) {
    audio->PlayBgm("bgm_1");
    audio->PlaySe("eat", 1.5f, 0.8f);
    auto shots = events("oneshot");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip, "eat");
    // The second argument of PlaySe arrives as the pitch and the third as the event's value.
    EXPECT_FLOAT_EQ(shots[0].pitch, 1.5f);
    EXPECT_FLOAT_EQ(shots[0].value, 0.8f);
    EXPECT_TRUE(audio->CurrentSource()->isPlaying());
    audio->PlaySe("bgm_1", 1, 1);  // already cached as music
    EXPECT_EQ(events("oneshot").back().clip, "bgm_1");
}

TEST_F(Music, MissingSoundsAreLoggedUnlessMuted) {
    engine::ScopedLogSilencer quiet;
    // Clears earlier errors, since the first check needs "nope" to be absent from the log.
    engine::Log::clear();
    audio->MuteMode = true;
    audio->PlayBgm("nope");
    audio->PlaySe("nope", 1, 1);
    EXPECT_FALSE(engine::logContains(engine::LogLevel::Error, "nope"));
    EXPECT_TRUE(events("play").empty());
    audio->MuteMode = false;
    // Asks for the same missing name again: the muted attempt must not keep a later one from being
    // reported.
    audio->PlayBgm("nope");
    audio->PlaySe("nada", 1, 1);
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "BGM名[nope]が見つかりません。"));
    EXPECT_TRUE(engine::logContains(engine::LogLevel::Error, "SE名[nada]が見つかりません。"));
}

TEST_F(Music, TheDebugPanelListsTheCachedSoundsAndItsButtonsPlayAndStop) {
    // Looks the panel up on every call, because it comes and goes with DebugMode; without one the
    // list is empty and has() answers false.
    auto labels = [&] {
        std::vector<std::string> out;
        if (auto* panel = fx.world().findObject("AudioManagerDebug"))
            for (auto* t : panel->getComponentsInChildren<engine::Text>()) out.push_back(t->text);
        return out;
    };
    auto has = [&](const std::string& text) {
        auto all = labels();
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    audio->DebugMode = true;
    fx.step();
    EXPECT_TRUE(has("Audio clips not found."));
    audio->PlayBgm("bgm_1");
    // Loading caches the clip without playing it, which gives the panel one row marked [X] and one
    // marked [_].
    audio->LoadBgm("bgm_2");
    fx.step(2);
    EXPECT_TRUE(has("BGM Manager(Debug Mode)"));
    EXPECT_TRUE(has("Target Volume : 1.00"));
    EXPECT_TRUE(has("Crossfade Ratio : 1.00"));
    EXPECT_TRUE(has("[X] bgm_1"));
    EXPECT_TRUE(has("[_] bgm_2"));
    // The second row's Play button starts bgm_2.
    auto* panel = fx.world().findObject("AudioManagerDebug");
    std::vector<engine::Button*> plays;
    for (auto* b : panel->getComponentsInChildren<engine::Button>())
        if (b->object().name() == "Play") plays.push_back(b);
    ASSERT_EQ(plays.size(), 2u);
    plays[1]->click();
    EXPECT_EQ(audio->currentBgmName(), "bgm_2");
    audio->DebugMode = false;
    fx.step(2);
    EXPECT_EQ(fx.world().findObject("AudioManagerDebug"), nullptr);
}
