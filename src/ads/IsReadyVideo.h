#pragma once
// A watch-a-video button: invisible (scale 0) until its rewarded placement is ready, then opens
// it and runs its reward actions when the video was watched.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/UI.h"
#include "shell/AdManager.h"

class IsReadyVideo : public engine::Component {
public:
    static constexpr float kRecheckSeconds = 2;

    void start() override;
    void OpenAD();

    DAVAVUD::ADNAME adName = DAVAVUD::ADNAME::game_win;
    std::function<void(bool)> callBack;
    std::vector<std::function<void()>> handler;
    bool isAdReady = false;

private:
    engine::Routine readiness();
    void setScale(engine::Vec3 scale);

    engine::Handle<engine::Button> openVideo;
    engine::Vec3 localState{1, 1, 1};
};
