#pragma once
// The automatic interstitial: every IsPlaqueTime real seconds, once IsPlaque is set, a small
// panel and the level_win interstitial. Nothing in this edition sets IsPlaque.
#include <cstdint>

#include "shell/MonoSingleton.h"

namespace DAVAVUD {

class AutoPlaqueManager : public MonoSingleton<AutoPlaqueManager>, public MonoInterface<AutoPlaqueManager> {
public:
    void Init() override {}
    void ShowPlaque() {}
    engine::Routine SetAutoPlaque();

    int32_t IsPlaqueTime = 40;
    bool IsPlaque = false;
};

}  // namespace DAVAVUD
