// The SDL_mixer sound backend with the device opened after the game has started (as the window
// does once its first frame is shown): SDL's dummy audio driver, the real mixer.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/backends/sdl/SdlAudio.h"
#include "support/TempDir.h"

namespace {

// A 16-bit mono WAV of `seconds` of a quiet tone at 22.05 kHz.
void writeWav(const std::string& path, double seconds) {
    const uint32_t rate = 22050, frames = static_cast<uint32_t>(rate * seconds), bytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i / 25) % 2 ? 1000 : -1000));
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // SDL_mixer keeps a pause as the tick count it came at, 0 meaning "not paused", so a pause
        // in SDL's first millisecond is lost. The game opens its device after its first frame; a
        // test that runs alone in its process starts SDL's clock a little before it does.
        SDL_Init(0);
        SDL_Delay(2);
        writeWav(dir.file("short.wav"), 0.5);
        writeWav(dir.file("long.wav"), 5);
    }
    TempDir dir{"sdl-audio"};
};

TEST_F(SdlAudioTest, SoundsAskedForBeforeTheDeviceOpensPlayWhenItDoes) {
    engine::SdlAudio audio(true, /*openLater=*/true);
    EXPECT_FALSE(audio.hasDevice());
    auto music = audio.load(dir.file("long.wav"));
    auto effect = audio.load(dir.file("short.wav"));
    ASSERT_TRUE(music && effect);
    EXPECT_NEAR(effect->length, 0.5, 0.01);  // known before any device

    int bgm = audio.createVoice(), se = audio.createVoice();
    audio.play(bgm, music, true, 0.8f, 1.0f);
    audio.playOneShot(se, effect, 1.0f, 1.0f);
    audio.update(1.0);  // the effect's silent time has run out: it is not started later
    audio.playOneShot(se, effect, 1.0f, 1.0f);  // this one is still due
    audio.playOneShot(se, effect, 1.0f, 2.0f);  // ... and at double speed
    EXPECT_TRUE(audio.isPlaying(bgm));
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);  // no device yet

    audio.open();
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_TRUE(audio.isPlaying(bgm));
    EXPECT_EQ(Mix_Playing(-1), 3);  // the music and the two effects still due

    // From now on the mixer's channels decide: stopping the music ends its channel.
    audio.stop(bgm);
    EXPECT_FALSE(audio.isPlaying(bgm));
    EXPECT_EQ(Mix_Playing(-1), 2);
}

TEST_F(SdlAudioTest, APauseBeforeTheDeviceOpensHoldsWhatStarts) {
    engine::SdlAudio audio(true, true);
    auto music = audio.load(dir.file("long.wav"));
    int bgm = audio.createVoice();
    audio.play(bgm, music, true, 1.0f, 1.0f);
    audio.setPaused(true);
    audio.open();
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_Paused(-1), 1);
    audio.setPaused(false);
    EXPECT_EQ(Mix_Paused(-1), 0);
}

TEST_F(SdlAudioTest, APauseHoldsTheMusicAndLetsAnEffectAlreadySoundingPlayOut) {
    // A button's click is under way when the ad its action opened pauses the game's sound: the click
    // is heard to its end, the music waits for the pause to end.
    engine::SdlAudio audio(true);
    ASSERT_TRUE(audio.hasDevice());
    auto music = audio.load(dir.file("long.wav"));
    auto click = audio.load(dir.file("short.wav"));
    int bgm = audio.createVoice(), se = audio.createVoice();
    audio.play(bgm, music, true, 1.0f, 1.0f);
    audio.playOneShot(se, click, 1.0f, 1.0f);
    ASSERT_EQ(Mix_Playing(-1), 2);
    audio.setPaused(true);
    EXPECT_EQ(Mix_Paused(-1), 1) << "the music alone";
    EXPECT_TRUE(audio.isPlaying(bgm));
    audio.setPaused(false);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Mix_Playing(-1), 2);
}

TEST_F(SdlAudioTest, SwitchedOffNeverOpensTheDevice) {
    engine::SdlAudio audio(false, true);
    auto effect = audio.load(dir.file("short.wav"));
    int se = audio.createVoice();
    audio.play(se, effect, false, 1.0f, 1.0f);
    audio.open();
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_TRUE(audio.isPlaying(se));  // the silent clock: playing for the sound's length
    audio.update(0.6);
    EXPECT_FALSE(audio.isPlaying(se));
}

}  // namespace
