/*
 * Gathers the switches from three sources: the RYDebug asset in the editor, the Android activity
 * elsewhere, and the preference store for the video switch. IsAdDebug combines them into the one
 * answer that AdManager acts on.
 */
#include "shell/CallActivity.h"

#include "engine/Prefs.h"
#include "engine/World.h"
#include "shell/RYDebug.h"
#include "shell/kel/AndroidBridge.h"
#include "shell/kel/CoreManager.h"

namespace DAVAVUD {

namespace {
bool inEditor() {
    return engine::World::running("DAVAVUD::CallActivity (is this the editor?)").device().isEditor();
}
bool activitySwitch(const char* method) {
    return Kel::AndroidBridge::CallActivity<bool>(method);
}
std::string fenlo(const std::string& key) {
    Kel::CoreManager* core = Kel::CoreManager::Instance();
    // With no core manager the value is empty, so a contact line then consists of its prefix
    // alone.
    return core ? core->getConfigFenloValue(key) : std::string();
}
}  // namespace

bool CallActivity::DebugMenu() {
    return inEditor() ? RYDebug::Instance()->IsMenu() : activitySwitch("ISDEBGMENU");
}

bool CallActivity::IsPingCe() {
    return inEditor() ? RYDebug::Instance()->IsPingce() : activitySwitch("IsPingCe");
}

bool CallActivity::AdVideo() {
    return engine::World::running("DAVAVUD::CallActivity::AdVideo()").prefs().getInt("DEBUGVIDEO", 0) != 0;
}

void CallActivity::SetAdVideo(bool on) {
    engine::World::running("DAVAVUD::CallActivity::SetAdVideo()").prefs().setInt("DEBUGVIDEO", on ? 1 : 0);
}

bool CallActivity::IsAdDebug() {
    // The stored video switch counts only while the debug menu is on: a saved 1 with the menu off
    // has no effect. Review mode is enough by itself.
    if (DebugMenu() && AdVideo()) return true;
    return IsPingCe();
}

bool CallActivity::GetOppoAd() {
    return inEditor() ? true : activitySwitch("GETDRIVINGAD");
}

std::string CallActivity::GetEmial() {
    // The first switch that reads true decides, so the e-mail line wins if both are on.
    if (activitySwitch("GetEmailVivo")) return "客服邮箱:" + fenlo("Email");
    if (activitySwitch("GetEmailOppo")) return "反馈QQ:" + fenlo("QQ");
    return "";
}

}  // namespace DAVAVUD
