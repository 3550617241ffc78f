/*
 * Saves the world's audio pause flag around a mute, so sound that was already paused stays paused
 * afterwards.
 */
#include "shell/kel/Sound.h"

#include "engine/Audio.h"
#include "engine/World.h"

namespace Kel::Extend {

namespace {
struct Remembered {
    bool audioListennerPause = true;
};
}  // namespace

void Sound::SoundMute() {
    engine::World& world = engine::World::running("Kel::Extend::Sound::SoundMute()");
    // Read before setPaused(true), otherwise the remembered state would be the mute itself.
    world.perWorld<Remembered>().audioListennerPause = world.audio().paused();
    world.audio().setPaused(true);
}

void Sound::SoundOpen() {
    engine::World& world = engine::World::running("Kel::Extend::Sound::SoundOpen()");
    world.audio().setPaused(world.perWorld<Remembered>().audioListennerPause);
}

}  // namespace Kel::Extend
