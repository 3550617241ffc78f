#pragma once
// The publisher's sound registry: one source per kind, played on request; its stored BGM flag
// switches the engine's global audio pause (all sound of the app at once).
#include <map>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "shell/AudioItem.h"
#include "shell/AudioSave.h"
#include "shell/AudioType.h"

namespace DAVAVUD {

class AudioManager : public engine::Component {
public:
    // The most recently created registry, or null.
    static AudioManager* Instance();

    void awake() override;
    void start() override;

    void OpenAudio(AudioType keyName);
    void SetAudioMute();

    std::vector<engine::Handle<AudioItem>> m_audioSource;

private:
    std::map<AudioType, engine::Handle<engine::AudioSource>> audioSource;
};

}  // namespace DAVAVUD
