/*
 * Polls the "vlogo" switch from start until it gives a non-blank answer, then stores the result in
 * isSwitch. That flag starts true, so AdCoinText returns the sprite tag until an answer turns it
 * off.
 */
#include "ads/IsAdVidieoManager.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Services.h"
#include "engine/World.h"
#include "shell/kel/CoreManager.h"

IsAdVidieoManager* IsAdVidieoManager::Instance() {
    return engine::World::running("IsAdVidieoManager::Instance()").singleton<IsAdVidieoManager>();
}

void IsAdVidieoManager::awake() {
    world().takeOverSingleton(*this);
    world().keepAcrossLoads(object());
}

void IsAdVidieoManager::start() {
    startRoutine(readSwitch());
}

std::string IsAdVidieoManager::AdCoinText() const {
    return isSwitch ? "<sprite=\"KELAD\" index=\" 0\">" : "";
}

namespace {
// One reading of the switch; true once it answered (the answer is then applied).
bool askSwitch(engine::World& world, bool& isSwitch) {
    std::string value;
    if (world.device().isEditor()) {
        value.push_back('0');  // the editor reads the switch as off
    } else if (Kel::CoreManager* core = Kel::CoreManager::Instance()) {
        value = core->GetCustomSwitch("vlogo");
    }
    engine::Log::debug("是否展示视频图标result：" + value);
    // Blank text, also the result when there is no CoreManager, counts as no answer yet and makes
    // the caller try again.
    if (value.find_first_not_of(" \t\r\n") == std::string::npos) return false;
    // Only exactly "1" keeps the icon; "0" or "true" turns it off.
    isSwitch = value == "1";
    engine::Log::debug(std::string("是否展示视频图标：") + (isSwitch ? "True" : "False"));
    return true;
}
}  // namespace

// Asks at once, then every 2 seconds without a limit, so a third try comes about 4 seconds after
// the first.
engine::Routine IsAdVidieoManager::readSwitch() {
    engine::Log::debug("拉取视频图标数据");
    while (!askSwitch(world(), isSwitch)) co_await engine::seconds(2);
}
