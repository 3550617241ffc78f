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
// Plays one of the game's sound effects the way the pet's own are played: only while a music track
// is selected (BgmManager.IsBgmAbailable), through AudioManager, which the sound setting mutes.
void PlayGameSe(engine::World& world, const std::string& name, float pitch = 1.0f, float volume = 1.0f);
