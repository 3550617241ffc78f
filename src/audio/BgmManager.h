#pragma once
// The music setting: which track of bgmNameList plays, or none (index N = off).
#include <string>
#include <vector>

#include "engine/Component.h"

class BgmManager : public engine::Component {
public:
    static constexpr const char* CURRENT_BGM_INDEX_SAVE_KEY = "CURRENT_BGM_INDEX_SAVE_KEY";

    void PlayCurrentBgm();
    void ProgressCurrentBgmIndex();
    std::string GetCurrentBgmNoText();
    bool IsBgmAbailable();

    // Set up in the scene.
    std::vector<std::string> bgmNameList;

private:
    int GetCurrentBgmIndex();
};

namespace engine {
class World;
}
// Plays one of the game's feedback sounds (a button's click, the pouring of fresh water, the photo's
// shutter, a video's reward, the welcome back): they answer what the player did, so they follow the
// sound setting alone (AudioManager's mute mode), with or without a music track. The pet's own
// sounds and the water change's chime play only while a track is selected (IsBgmAbailable).
void PlayGameSe(engine::World& world, const std::string& name, float pitch = 1.0f, float volume = 1.0f);
