/*
 * Keeps the sound switch in the prefs and applies it to the AudioManager, once at start and again
 * after each toggle.
 */
#include "ui/ConfigManager.h"

#include "audio/AudioManager.h"
#include "audio/BgmManager.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "sim/Farewell.h"

void ConfigManager::start() {
    OnConfigFlagChange(TYPE::SOUND);
}

std::string ConfigManager::GetConfigSaveKey(TYPE type) {
    switch (type) {
        case TYPE::SOUND:
            return std::string(CONFIG_SAVE_KEY) + "SOUND";
    }
    return CONFIG_SAVE_KEY;
}

bool ConfigManager::GetConfigFlag(TYPE type) {
    // A missing key reads as 0, so sound is on until the player first switches it off.
    return world().prefs().getInt(GetConfigSaveKey(type), 0) == 1;
}

void ConfigManager::ToggleConfigFlag(TYPE type) {
    engine::Prefs& prefs = world().prefs();
    std::string key = GetConfigSaveKey(type);
    // Only 1 counts as set: 1 becomes 0, and 0 or any other value becomes 1.
    prefs.setInt(key, prefs.getInt(key, 0) == 1 ? 0 : 1);
    prefs.save();
    // Must follow the write, because OnConfigFlagChange reads the flag back from the prefs. It
    // also lifts the mute before the music is started below.
    OnConfigFlagChange(type);
    // Sound back on: the chosen music track plays again at once (a farewell, which has its own music
    // and hides the menu, is left alone).
    if (type == TYPE::SOUND && !GetConfigFlag(type)) {
        engine::World& w = world();
        Farewell* farewell = w.find<Farewell>();
        if (farewell && farewell->phase() != Farewell::Phase::Off) return;
        if (auto* bgm = w.find<BgmManager>()) bgm->PlayCurrentBgm();
    }
}

void ConfigManager::OnConfigFlagChange(TYPE type) {
    if (type != TYPE::SOUND) return;
    AudioManager* audio = AudioManager::Instance();
    if (GetConfigFlag(type)) {
        audio->MuteMode = true;
        audio->StopBgmImmediately();
    } else {
        audio->MuteMode = false;
    }
}
