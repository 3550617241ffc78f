#pragma once
// One registered publisher sound: the kind and the sound source of its own object.
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "shell/AudioType.h"

namespace DAVAVUD {

class AudioItem : public engine::Component {
public:
    AudioType M_audioType = AudioType::BGM;
    // The source on the same object, found on first use and kept (null when there is none).
    engine::AudioSource* audioSource();

private:
    engine::Handle<engine::AudioSource> _audio;
};

}  // namespace DAVAVUD
