/*
 * Turns game events into calls on the Kel::TjManager instance, with parameters passed as pairs of
 * name and text. Without a manager the event is dropped silently, though the level methods still
 * write their log line.
 */
#include "shell/TJ.h"

#include "shell/GameLog.h"
#include "shell/kel/TjManager.h"

namespace {
Kel::TjManager* tj() {
    return Kel::TjManager::Instance();
}
}  // namespace

void TJ::App_loading_show() {
    if (auto* m = tj()) m->TJCustomEvent("app_loading_show");
}

void TJ::App_home_show() {
    if (auto* m = tj()) m->TJCustomEvent("app_home_show");
}

void TJ::Ad_video_ready(const std::string& name) {
    if (auto* m = tj()) m->TJCustomEvent("ad_video_ready", {{"ad_pos", name}});
}

void TJ::Unlock_Shop(int32_t level) {
    // The number travels as text under a key equal to the event name: level 3 gives {"unlockshop",
    // "3"}.
    if (auto* m = tj()) m->TJCustomEvent("unlockshop", {{"unlockshop", std::to_string(level)}});
}

void TJ::StartLevel() {
    // The manager gets a literal "0" while the log line asks Level(), so the two must be changed
    // together.
    if (auto* m = tj()) m->StartLevel("0");
    GameLog::Log("StartLevel--------" + std::to_string(Level()));
}

void TJ::FinishLevel() {
    if (auto* m = tj()) m->FinishLevel("0", "");
    GameLog::Log("FinishLevel--------" + std::to_string(Level()));
}

void TJ::FailLevel() {
    if (auto* m = tj()) m->FailLevel("0", "");
    GameLog::Log("FailLevel--------" + std::to_string(Level()));
}
