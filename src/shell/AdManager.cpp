/*
 * Turns placement enum values into SDK names and puts a chain of checks in front of each request
 * to show an ad. The one-argument OpenAd returns silently when a check fails, while the callback
 * form answers false, so its caller always learns the outcome. Its checks run in a fixed order:
 * debug switches, hold or refused list, readiness, then presence of the SDK. The per-world manager
 * shares a readiness cache keyed by the same names that go to the SDK.
 */
#include "shell/AdManager.h"

#include <memory>

#include "engine/World.h"
#include "shell/CallActivity.h"
#include "shell/GameLog.h"
#include "shell/TJ.h"
#include "shell/kel/ADManager.h"

namespace DAVAVUD {

namespace {

Kel::ADManager* sdk() {
    return Kel::ADManager::Instance();
}
}  // namespace

// These strings serve both as SDK placement names and as readiness cache keys, so changing one
// changes which placement is requested.
const char* adNameText(ADNAME name) {
    switch (name) {
        case ADNAME::banner:
            return "banner";
        case ADNAME::load_msg:
            return "load_msg";
        case ADNAME::exit_game:
            return "exit_game";
        case ADNAME::active_plaqueA:
            return "active_plaqueA";
        case ADNAME::level_win:
            return "level_win";
        case ADNAME::level_fail:
            return "level_fail";
        case ADNAME::game_win:
            return "game_win";
        case ADNAME::NONE:
            return "NONE";
    }
    return "NONE";
}

AdManager& AdManager::Instance() {
    // One manager per run of the game: each world (tests run many) has its own readiness cache.
    return engine::World::running("DAVAVUD::AdManager::Instance()").perWorld<AdManager>();
}

// True means refuse: either everything is held or this placement is on the refused list.
bool AdManager::IsAdBe(ADNAME adName) const {
    if (held_) return true;
    for (ADNAME n : _plaqueName)
        if (n == adName) return true;
    return false;
}

bool AdManager::IsAdReady(ADNAME adName) {
    std::string name = adNameText(adName);
    bool debug = CallActivity::IsAdDebug();
    if (debug) GameLog::Log("debugReady:" + name);
    auto it = adReady.find(name);
    if (it == adReady.end()) {
        bool ready = debug;
        if (!debug) {
            Kel::ADManager* ads = sdk();
            // Without an SDK instance the placement counts as not ready, so nothing is cached for
            // it.
            ready = ads && ads->IsAdReady(name);
        }
        // Only a positive answer is stored, so a placement that was not ready is asked about again
        // on the next call.
        if (ready) adReady[name] = true;
        GameLog::Log(std::string(AdLog) + "准备广告：" + name + "---广告状态：" + (ready ? "True" : "False"));
        if (!ready) return false;
    } else if (!it->second) {
        return false;
    }
    // Reported on every call that returns true, cached or not, including the check made inside the
    // rewarded OpenAd.
    TJ::Ad_video_ready(name);
    return true;
}

void AdManager::OpenAd(ADNAME adName) {
    std::string name = adNameText(adName);
    GameLog::Log(std::string(AdLog) + "打开插屏广告:" + name);
    if (CallActivity::IsAdDebug()) return;
    if (IsAdBe(adName)) {
        GameLog::Log("IsAdBeOpenInLevel---返回false");
        return;
    }
    Kel::ADManager* ads = sdk();
    if (!ads) return;
    if (adName == ADNAME::banner)
        ads->OpenAd(name);
    else
        ads->OpenAd(name, [](Kel::ADResult, const Kel::ADParam*) {});
}

void AdManager::OpenAd(ADNAME adName, std::function<void(bool)> callBackFun) {
    std::string name = adNameText(adName);
    // Runs before any check, so the load_msg placement is closed even when the video is then
    // refused or only simulated.
    if (Kel::ADManager* ads = sdk()) ads->CloseAd(adNameText(ADNAME::load_msg));
    if (CallActivity::IsAdDebug()) {
        GameLog::Log("debugOpen:" + name);
        // Same order as after a real video: the caller's callback first, then onRewarded.
        if (callBackFun) callBackFun(true);
        onRewarded.invoke(adName);
        return;
    }
    if (IsAdBe(adName)) {
        GameLog::Log("IsAdBeOpenInLevel---返回false");
        if (callBackFun) callBackFun(false);
        return;
    }
    if (!IsAdReady(adName)) {
        if (callBackFun) callBackFun(false);
        return;
    }
    Kel::ADManager* ads = sdk();
    if (!ads) {
        if (callBackFun) callBackFun(false);
        return;
    }
    GameLog::Log(std::string(AdLog) + "打开视频广告:" + name);
    // The lambda owns copies of the name and callback because the result may arrive after this
    // method has returned. It fetches the manager through Instance() at that moment instead of
    // capturing this. Any result other than Success gives the callback false and leaves onRewarded
    // silent.
    ads->OpenAd(name, [adName, name, callBackFun](Kel::ADResult result, const Kel::ADParam*) {
        GameLog::Log("视频adName:" + name + "--- 视频状态" + Kel::adResultName(result));
        bool watched = result == Kel::ADResult::Success;
        if (callBackFun) callBackFun(watched);
        if (watched) AdManager::Instance().onRewarded.invoke(adName);
    });
}

void AdManager::CloseAd(ADNAME adName) {
    if (Kel::ADManager* ads = sdk()) ads->CloseAd(adNameText(adName));
}

}  // namespace DAVAVUD
