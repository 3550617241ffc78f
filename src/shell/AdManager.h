#pragma once
// The game's one entry point for the publisher's ad placements: names them for the SDK, keeps a
// readiness cache, and under the debug and review switches shows nothing and counts every
// rewarded video as watched.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/UI.h"

namespace DAVAVUD {

enum class ADNAME : int32_t {
    banner = 0,
    load_msg,
    exit_game,
    active_plaqueA,
    level_win,
    level_fail,
    game_win,
    NONE
};

// The SDK's placement name: the member's name, e.g. "level_win".
const char* adNameText(ADNAME name);

class AdManager {
public:
    static constexpr const char* AdLog = "RyTanduLog";

    static AdManager& Instance();

    bool IsAdReady(ADNAME adName);
    // Interstitials and the banner; the outcome is ignored.
    void OpenAd(ADNAME adName);
    // Rewarded placements: callBackFun(true) when watched (or under the debug switches).
    void OpenAd(ADNAME adName, std::function<void(bool)> callBackFun);
    void CloseAd(ADNAME adName);

    std::vector<ADNAME> plaqueName() const { return _plaqueName; }
    // While held (the farewell to a pet), no placement opens: the banner, the interstitials and the
    // videos are all refused, as a placement of plaqueName is.
    void SetHeld(bool held) { held_ = held; }
    bool Held() const { return held_; }
    bool cached(const std::string& name) const { return adReady.count(name) > 0; }
    // Every rewarded video that was watched through (the game shows its reward), after the caller's
    // own callback.
    engine::Event<ADNAME> onRewarded;

private:
    bool IsAdBe(ADNAME adName) const;

    std::map<std::string, bool> adReady;
    std::vector<ADNAME> _plaqueName;
    bool held_ = false;
};

}  // namespace DAVAVUD
