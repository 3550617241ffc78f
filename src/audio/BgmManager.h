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
