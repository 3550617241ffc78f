/*
 * Builds a map from sound kind to source in start, then plays from it by kind. Requests made
 * before start find an empty map and end in the error log.
 */
#include "shell/AudioManager.h"

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "shell/LocalizationLanguage.h"

namespace DAVAVUD {

AudioManager* AudioManager::Instance() {
    return engine::World::running("DAVAVUD::AudioManager::Instance()").singleton<AudioManager>();
}

void AudioManager::awake() {
    world().takeOverSingleton(*this);
    world().keepAcrossLoads(object());
}

void AudioManager::start() {
    for (auto& item : m_audioSource) {
        AudioItem* it = item.get();
        // The first item of a kind wins; later duplicates and dead handles are skipped.
        if (!it || audioSource.count(it->M_audioType)) continue;
        // An item without a source still takes its key, so OpenAudio then plays nothing and logs
        // no error.
        audioSource[it->M_audioType] = engine::handleOf(it->audioSource());
    }
    SetAudioMute();
}

void AudioManager::OpenAudio(AudioType keyName) {
    auto it = audioSource.find(keyName);
    if (it == audioSource.end()) {
        engine::Log::error(LocalizationLanguage::format("列表没有{0}音效", {audioTypeName(keyName)}));
        return;
    }
    if (engine::AudioSource* source = it->second.get()) {
        // Stopping first makes a sound that is still playing start over.
        source->stop();
        source->play();
    }
}

void AudioManager::SetAudioMute() {
    world().audio().setPaused(!AudioSave::GetAudio(AudioType::BGM));
}

}  // namespace DAVAVUD
