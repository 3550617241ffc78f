#include "shell/kel/ADManager.h"

#include <cmath>
#include <cstdio>

#include "engine/Audio.h"
#include "engine/CheckedCast.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "shell/kel/ADAndroid.h"
#include "shell/kel/Sound.h"

namespace Kel {

namespace {
bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

// Numbers in log lines as the SDK's own logs print them: whole numbers without a fraction.
std::string num(double v) {
    char buf[32];
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

size_t countParts(const std::string& text, char sep) {
    size_t parts = 1;
    for (char c : text)
        if (c == sep) ++parts;
    return parts;
}
}  // namespace

ADManager::ADManager() {
    onMessage("VideoCallBack", [this](const std::string& text) { VideoCallBack(text); });
    onMessage("AdStart", [this](const std::string& text) { AdStart(text); });
}

std::unique_ptr<ADBase> ADManager::CreatePlatform() {
    return std::make_unique<ADAndroid>();
}

void ADManager::init() {
    if (!mInterface) {
        mInterface = CreatePlatform();
        mInterface->init();
    }
}

bool ADManager::IsAdReady(const std::string& adName) {
    // In the engine's editor there is no SDK to ask: everything counts as ready.
    if (world().device().isEditor()) return true;
    return platform().IsAdReady(adName);
}

void ADManager::AddCallBackFun(const std::string& adName, ADCallback callBackFun) {
    if (!callBackFun) {
        engine::Log::error("AddCallBackFun callBackFun is null !");
        return;
    }
    callFunDt[adName].push_back(std::move(callBackFun));
}

void ADManager::AddOnShowCallBackFun(const std::string& adName, AdStartCallback callBackFun) {
    if (!callBackFun) {
        engine::Log::error("AddCallBackFun callBackFun is null !");
        return;
    }
    callOnShowFunDt[adName].push_back(std::move(callBackFun));
}

void ADManager::OpenAd(const std::string& adName, ADCallback cb, AdStartCallback start) {
    engine::Log::debug("ADManger OpenAd : " + adName);
    if (IsAdReady(adName) || adName == "banner") {
        if (cb) {
            // The game is silent while an ad with a result plays; the result restores the sound.
            if (!world().audio().paused()) Extend::Sound::SoundMute();
            AddCallBackFun(adName, std::move(cb));
        }
        if (start) AddOnShowCallBackFun(adName, std::move(start));
        platform().OpenAd(adName);
        return;
    }
    if (cb) cb(ADResult::NotReady, nullptr);
}

void ADManager::VideoCallBack(const std::string& param) {
    engine::Log::debug("ADManager VideoCallBack param = " + param);
    ADParam p;
    if (!blank(param)) {
        // A text of six or more '#'-separated parts is some other SDK message, not a result.
        if (countParts(param, '#') > 5) return;
        std::string why;
        auto parsed = ADParam::fromJson(param, &why);
        if (!parsed) {
            // An unreadable result leaves the callbacks waiting rather than reporting a guess.
            engine::Log::error("ADManager VideoCallBack: unreadable result (" + why + ")");
            return;
        }
        p = std::move(*parsed);
    }
    ADResult result = p.adResult == 0   ? ADResult::Success
                      : p.adResult == 1 ? ADResult::Failed
                                        : ADResult::NotReady;
    auto it = callFunDt.find(p.adName);
    if (it == callFunDt.end()) return;
    Extend::Sound::SoundOpen();
    // Taken out before the calls: a callback that opens the same position again keeps its new
    // registration for the next result.
    auto chain = std::move(it->second);
    callFunDt.erase(it);
    for (auto& callback : chain) callback(result, &p);
}

void ADManager::AdStart(const std::string& param) {
    auto hash = param.find('#');
    if (hash == std::string::npos) return;
    std::string first = param.substr(0, hash);
    std::string rest = param.substr(hash + 1);
    std::string position = rest.substr(0, rest.find('#'));
    auto it = callOnShowFunDt.find(position);
    if (it == callOnShowFunDt.end()) return;
    auto chain = std::move(it->second);
    callOnShowFunDt.erase(it);
    for (auto& callback : chain) callback(first == "true", position);
}

void ADManager::CloseAd(const std::string& adName) {
    engine::Log::debug("ADManger CloseAd : " + adName);
    if (auto it = ysEnumDics.find(adName); it != ysEnumDics.end()) {
        stopRoutine(it->second);
        ysEnumDics.erase(it);
    }
    platform().CloseAd(adName);
}

void ADManager::OpenYsAd(const engine::UIRect& rect, const std::string& adName) {
    // The outermost canvas holding the rectangle is the area the SDK's pixels are measured against.
    engine::Vec2 size = world().canvasSettings().referenceSize;
    engine::Rect canvas{0, 0, size.x, size.y};
    for (engine::Transform* t = &rect.object().transform(); t; t = t->parent()) {
        if (t->object().getComponent<engine::Canvas>()) {
            if (auto* canvasRect = t->object().getComponent<engine::UIRect>())
                canvas = canvasRect->rect();
            else
                canvas = {0, 0, size.x, size.y};
        }
    }
    engine::Rect r = rect.rect();
    float width = r.w, height = r.h;
    float x = r.x - canvas.x;
    float y = r.y - canvas.y;  // down from the canvas's top edge
    float winWidth = canvas.w, winHeight = canvas.h;
    engine::Log::debug("ConvertNativeParam: width:" + num(width) + " height:" + num(height) + " x:" + num(x) +
                       " y:" + num(y) + " winWidth:" + num(winWidth) + " winHeight:" + num(winHeight));
    engine::Log::debug("winSizeW:" + num(winWidth) + " winSizeH:" + num(winHeight));

    int screenW = world().screen().width();
    int screenH = world().screen().height();
    double sx = winWidth > 0 ? static_cast<double>(screenW) / winWidth : 0;
    double sy = winHeight > 0 ? static_cast<double>(screenH) / winHeight : 0;
    auto w = engine::clampedTo<int32_t>(width * sx);
    auto h = engine::clampedTo<int32_t>(height * sy);
    auto px = engine::clampedTo<int32_t>(x * sx);
    auto py = engine::clampedTo<int32_t>(y * sy);
    engine::Log::debug("openYsAd: w: " + std::to_string(w) + "  h:" + std::to_string(h) +
                       "  x:" + std::to_string(px) + "  y:" + std::to_string(py) + ", " +
                       std::to_string(screenW) + "," + std::to_string(screenH));
    platform().OpenYsAd(adName, w, h, px, py);
}

void ADManager::OpenYsAdWhenReady(const engine::UIRect& rect, const std::string& positionName) {
    if (ysEnumDics.count(positionName)) {
        engine::Log::warning("Don't open same positionName repeated!");
        return;
    }
    auto handle = engine::handleOf(const_cast<engine::UIRect*>(&rect));
    ysEnumDics[positionName] = startRoutine(executeWhenAdReady(handle, positionName));
}

engine::Routine ADManager::executeWhenAdReady(engine::Handle<engine::UIRect> rect, std::string positionName) {
    while (!IsAdReady(positionName)) co_await engine::seconds(1);
    ysEnumDics.erase(positionName);
    if (engine::UIRect* target = rect.get()) {
        engine::Log::debug("ExecuteWhenAdReady callback");
        OpenYsAd(*target, positionName);
    } else {
        // The screen that asked for the ad is gone; there is nowhere to draw it.
        engine::Log::warning("ExecuteWhenAdReady: the rectangle for " + positionName + " no longer exists");
    }
}

}  // namespace Kel
