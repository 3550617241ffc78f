/*
 * Asks whether logging is on for every line, so outside the editor each Log call first calls the
 * Android activity.
 */
#include "shell/GameLog.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "shell/kel/AndroidBridge.h"

bool GameLog::LogEnable() {
    if (engine::World::running("GameLog::LogEnable()").device().isEditor()) return true;
    return Kel::AndroidBridge::CallActivity<bool>("LOGENABLE");
}

void GameLog::Log(const std::string& msg) {
    if (LogEnable()) engine::Log::debug("<color=yellow>" + msg + "</color>");
}
