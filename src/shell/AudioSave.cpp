#include "shell/AudioSave.h"

#include "engine/Audio.h"
#include "engine/Prefs.h"
#include "engine/World.h"

namespace DAVAVUD {

bool AudioSave::GetAudio(AudioType type) {
    engine::World* world = engine::World::current();
    return !world || world->prefs().getInt(audioTypeName(type), 0) == 0;
}

void AudioSave::SetAudio(AudioType type) {
    engine::World* world = engine::World::current();
    if (!world) return;
    world->prefs().setInt(audioTypeName(type), GetAudio(type) ? 1 : 0);
    world->audio().setPaused(!GetAudio(AudioType::BGM));
}

}  // namespace DAVAVUD
