#include "shell/KelUIManager.h"

#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "shell/AdManager.h"
#include "shell/CallActivity.h"
#include "shell/TJ.h"
#include "shell/kel/PayManager.h"

namespace DAVAVUD {

namespace {

void logAudioPause(engine::World& world) {
    engine::Log::debug(std::string("<<:") + (world.audio().paused() ? "True" : "False"));
}
}  // namespace

KelUIManager* KelUIManager::Inst() {
    return engine::World::running("DAVAVUD::KelUIManager::Inst()").singleton<KelUIManager>();
}

void KelUIManager::awake() {
    world().takeOverSingleton(*this);
    for (auto& entry : _uibase) {
        UIBase* panel = entry.get();
        if (!panel) continue;
        // Of two panels of one class only the first is registered.
        DicUIPanel.emplace(std::type_index(typeid(*panel)), entry);
    }
}

UIBase* KelUIManager::registered(const std::type_info& type) const {
    auto it = DicUIPanel.find(std::type_index(type));
    return it == DicUIPanel.end() ? nullptr : it->second.get();
}

void KelUIManager::start() {
    TJ::App_home_show();
    startRoutine(readReviewSwitchLater());
    AdManager::Instance().OpenAd(ADNAME::banner);
}

engine::Routine KelUIManager::readReviewSwitchLater() {
    // Waits in real seconds, so the game's time scale does not stretch the delay.
    co_await engine::realSeconds(1);
    // Asked once so the SDK side learns early whether this is a review build; the answer is not used.
    (void)CallActivity::IsPingCe();
}

void KelUIManager::update() {
    engine::World& w = world();
    const engine::Input& input = w.input();
    if (input.keyReleasedThisFrame(engine::Key::Escape)) {
        Kel::PayManager* pay = Kel::PayManager::Instance();
        if (pay && pay->IsSupportExit()) {
            pay->OpenExitGame();
        } else if (!_isQuit) {
            w.prefs().save();
            AdManager::Instance().OpenAd(ADNAME::exit_game);
            _isQuit = true;
            Show<ExitPanel>();
        }
    }
    if (input.keyReleasedThisFrame(engine::Key::B)) {
        logAudioPause(w);
        w.audio().setPaused(false);
    }
    if (input.keyReleasedThisFrame(engine::Key::N)) {
        logAudioPause(w);
        w.audio().setPaused(true);
    }
    // The next dialog that waited its turn, once the one before it is closed.
    if (auto* dialog = Panel<DialogPanel>()) dialog->ShowNextWaiting();
}

}  // namespace DAVAVUD
