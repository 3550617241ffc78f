/*
 * Keeps the player's music choice as an index in the prefs and turns it into calls on
 * AudioManager. Each method reads the index afresh, and one outside bgmNameList means music off.
 * Advancing the index only stores it; PlayCurrentBgm() has to follow for the change to be heard.
 */
#include "audio/BgmManager.h"

#include "audio/AudioManager.h"
#include "engine/Prefs.h"
#include "engine/World.h"

int BgmManager::GetCurrentBgmIndex() {
    return world().prefs().getInt(CURRENT_BGM_INDEX_SAVE_KEY, 0);
}

void BgmManager::PlayCurrentBgm() {
    int index = GetCurrentBgmIndex();
    int n = static_cast<int>(bgmNameList.size());
    if (index >= n || index < 0)
        AudioManager::Instance()->StopBgmImmediately();
    else
        AudioManager::Instance()->PlayBgm(bgmNameList[static_cast<size_t>(index)]);
}

void BgmManager::ProgressCurrentBgmIndex() {
    int next = GetCurrentBgmIndex() + 1;
    // The index may equal the list size, which is the off position: two tracks cycle 0, 1, 2
    // (off), 0.
    if (next > static_cast<int>(bgmNameList.size()) || next < 0) next = 0;
    world().prefs().setInt(CURRENT_BGM_INDEX_SAVE_KEY, next);
}

std::string BgmManager::GetCurrentBgmNoText() {
    int index = GetCurrentBgmIndex();
    int n = static_cast<int>(bgmNameList.size());
    if (index >= n || index < 0) return "关";
    // A single track needs no number, just on or off.
    if (n == 1) return "开";
    return std::to_string(index + 1);
}

// A negative index (a damaged store) counts as music off rather than an index out of the list.
bool BgmManager::IsBgmAbailable() {
    int index = GetCurrentBgmIndex();
    return index >= 0 && index < static_cast<int>(bgmNameList.size());
}

void PlayGameSe([[maybe_unused]] engine::World& world, const std::string& name, float pitch, float volume) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySe(name, pitch, volume);
}
