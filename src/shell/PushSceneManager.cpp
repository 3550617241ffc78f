/*
 * Runs start() as a routine that waits, then calls back to load the scene "default".
 */
#include "shell/PushSceneManager.h"

#include "engine/World.h"

void PushSceneManager::start() {
    startRoutine(delay([this] { world().loadScene("default"); }));
}

engine::Routine PushSceneManager::delay(std::function<void()> callback) {
    co_await engine::seconds(0.1);
    callback();
}
