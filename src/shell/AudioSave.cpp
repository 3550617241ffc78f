/*
 * Reads and flips the stored flags; after any flip the global pause is set again from the BGM flag
 * alone.
 */
#include "shell/AudioSave.h"

#include "engine/Audio.h"
#include "engine/Prefs.h"
#include "engine/World.h"

namespace DAVAVUD {

bool AudioSave::GetAudio(AudioType type) {
    return engine::World::running("DAVAVUD::AudioSave::GetAudio()").prefs().getInt(audioTypeName(type), 0) ==
           0;
}

// Toggles rather than sets: a stored 0 reads as on, so 1 is written, and the next call writes 0
// again.
void AudioSave::SetAudio(AudioType type) {
    engine::World& world = engine::World::running("DAVAVUD::AudioSave::SetAudio()");
    world.prefs().setInt(audioTypeName(type), GetAudio(type) ? 1 : 0);
    world.audio().setPaused(!GetAudio(AudioType::BGM));
}

}  // namespace DAVAVUD
