#include "shell/LoadingScene.h"

#include <algorithm>
#include <functional>

#include "engine/CheckedCast.h"
#include "engine/Log.h"
#include "text/StringMasterManager.h"

std::string LoadingScene::labelFor(int percent) {
    StringMasterManager* strings = StringMasterManager::Instance();
    return strings ? strings->Get(kLabelKey, percent) : std::to_string(percent) + "%";
}

float LoadingScene::barValueFor(float p) {
    return std::max(0.05f, p * 0.9f);
}

int LoadingScene::percentFor(float barValue) {
    return engine::clampedTo<int>(barValue * 100.0f);
}

void LoadingScene::setBar(float value) {
    if (LoadingBar* bar = progress.get()) bar->setValue(value);
}

void LoadingScene::start() {
    setBar(0);
    if (engine::Text* t = progressText.get()) t->text = labelFor(0);
    loadScene(nextSceneIndex);
}

void LoadingScene::loadScene(int sceneIndex) {
    startRoutine(coLoadScene(sceneIndex));
}

engine::Routine LoadingScene::coLoadScene(int sceneIndex) {
    std::shared_ptr<engine::AsyncSceneLoad> load = world().loadSceneAsync(sceneIndex);
    load->allowSceneActivation = false;
    for (;;) {
        float p = load->progress();
        if (p < 0.9f) {
            loadTime = barValueFor(p);
            setBar(loadTime);
            loadPro = static_cast<float>(percentFor(loadTime));
            if (engine::Text* t = progressText.get()) t->text = labelFor(engine::clampedTo<int>(loadPro));
            co_await engine::endOfFrame();
        } else {
            co_await engine::endOfFrame();
            break;
        }
    }
    setBar(0.95f);
    loadPro = static_cast<float>(percentFor(0.95f));
    if (engine::Text* t = progressText.get()) t->text = labelFor(engine::clampedTo<int>(loadPro));
    co_await engine::endOfFrame();
    co_await engine::endOfFrame();
    engine::Log::debug("GOTO SCENE " + std::to_string(sceneIndex));
    load->allowSceneActivation = true;
    // The activation replaces every scene at the end of this frame, after the loads asked for in
    // it, so an overlay asked for now would go with the loading scene. This object stays for the
    // hand-over and adds "UI" on top of the new scene in the next frame, then leaves. (Awaited
    // predicates are named locals: g++ 12 destroys temporaries of a co_await expression twice.)
    world().keepAcrossLoads(object());
    std::function<bool()> activated = [load] { return load->isDone(); };
    co_await engine::until(activated);
    world().loadScene("UI", engine::LoadMode::Additive);
    world().destroy(object());
}
