/*
 * Gates highlighted log lines behind a switch that is asked anew for each message.
 */
#include "shell/GameLog.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "shell/kel/AndroidBridge.h"

bool GameLog::LogEnable() {
    engine::World* world = engine::World::current();
    // Tested first, so the editor never reaches the Android call.
    if (world && world->device().isEditor()) return true;
    return Kel::AndroidBridge::CallActivity<bool>("LOGENABLE");
}

void GameLog::Log(const std::string& msg) {
    if (LogEnable()) engine::Log::debug("<color=yellow>" + msg + "</color>");
}
