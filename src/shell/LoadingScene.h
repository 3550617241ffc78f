#pragma once
// The publisher's loading screen: a progress bar and its label while the boot scene loads in the
// background; then the hand-over to that scene with the "UI" overlay added on top.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "shell/LoadingBar.h"

class LoadingScene : public engine::Component {
public:
    // The progress label's string-master key ("加载中：[p1]%" in Simplified Chinese).
    static constexpr const char* kLabelKey = "LOADING_PROGRESS";
    static std::string labelFor(int percent);
    // The bar value while loading: 0.9 x the load progress, at least 0.05 (32-bit arithmetic).
    static float barValueFor(float progress);
    // The whole percentage a bar value shows, truncated.
    static int percentFor(float barValue);

    void start() override;
    void loadScene(int sceneIndex);

    engine::Handle<LoadingBar> progress;
    engine::Handle<engine::Text> progressText;
    // The build index of the scene this screen loads (the game's boot scene), set where the
    // loading scene is built.
    int nextSceneIndex = 0;
    float loadTime = 0;
    float loadPro = 0;

private:
    engine::Routine coLoadScene(int sceneIndex);
    void setBar(float value);
};
