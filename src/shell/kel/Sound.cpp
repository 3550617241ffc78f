#include "shell/kel/Sound.h"

#include "engine/Audio.h"
#include "engine/World.h"

namespace Kel::Extend {

void Sound::SoundMute() {
    engine::World* world = engine::World::current();
    if (!world) return;
    audioListennerPause = world->audio().paused();
    world->audio().setPaused(true);
}

void Sound::SoundOpen() {
    engine::World* world = engine::World::current();
    if (!world) return;
    world->audio().setPaused(audioListennerPause);
}

}  // namespace Kel::Extend
