#pragma once
// The front of the SDK's ads: readiness, full-screen ads with their result callbacks, and native
// ads drawn by the SDK inside a rectangle of the game's screen. The SDK reports results by the
// messages "VideoCallBack" (JSON of ADParam) and "AdStart" ("true#position") addressed to the scene
// object "ADManager".
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "shell/kel/ADBase.h"
#include "shell/kel/ADParam.h"
#include "shell/kel/MonoSingleton.h"

namespace engine {
class UIRect;
}

namespace Kel {

// The outcome of an ad; `param` is null when the SDK was not asked (not ready).
using ADCallback = std::function<void(ADResult, const ADParam*)>;
using AdStartCallback = std::function<void(bool, const std::string&)>;

class ADManager : public Extend::MonoSingleton<ADManager, ADBase> {
public:
    ADManager();
    static std::unique_ptr<ADBase> CreatePlatform();
    void init() override;

    bool IsAdReady(const std::string& adName);
    // Opens the ad when it is ready (the banner always); `cb` gets one result, at once with
    // NotReady when the ad is not ready.
    void OpenAd(const std::string& adName, ADCallback cb = {}, AdStartCallback start = {});
    void CloseAd(const std::string& adName);
    // Asks the SDK to draw the native ad `adName` over the screen rectangle of `rect`.
    void OpenYsAd(const engine::UIRect& rect, const std::string& adName);
    // The same once the position is ready (checked every second of game time).
    void OpenYsAdWhenReady(const engine::UIRect& rect, const std::string& positionName);

    // The SDK's answers (also reachable as messages).
    void VideoCallBack(const std::string& param);
    void AdStart(const std::string& param);

    // Registered callbacks per position, in registration order.
    std::map<std::string, std::vector<ADCallback>> callFunDt;
    std::map<std::string, std::vector<AdStartCallback>> callOnShowFunDt;
    // Waiting native-ad routines per position.
    std::map<std::string, engine::RoutineHandle> ysEnumDics;

    void AddCallBackFun(const std::string& adName, ADCallback callBackFun);
    void AddOnShowCallBackFun(const std::string& adName, AdStartCallback callBackFun);

private:
    engine::Routine executeWhenAdReady(engine::Handle<engine::UIRect> rect, std::string positionName);
};

}  // namespace Kel
