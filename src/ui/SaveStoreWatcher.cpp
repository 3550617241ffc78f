#include "ui/SaveStoreWatcher.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/World.h"
#include "shell/Dialog.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "sim/AppManager.h"
#include "text/StringMasterManager.h"

std::pair<std::string, std::string> SaveStoreWatcher::dialogTexts(const engine::PrefsNotice& notice) {
    StringMasterManager* strings = StringMasterManager::Instance();
    if (notice.kind == engine::PrefsNotice::Kind::Damaged)
        return {strings->Get("SAVE_DAMAGED_TITLE"),
                strings->Get("SAVE_DAMAGED_BODY", notice.movedTo.string())};
    std::string cause;
    switch (notice.cause) {
        case engine::PrefsNotice::Cause::NoPermission:
            cause = strings->Get("SAVE_CAUSE_NO_PERMISSION");
            break;
        case engine::PrefsNotice::Cause::DiskFull:
            cause = strings->Get("SAVE_CAUSE_DISK_FULL");
            break;
        case engine::PrefsNotice::Cause::InUse:
            cause = strings->Get("SAVE_CAUSE_IN_USE");
            break;
        case engine::PrefsNotice::Cause::Other:
            cause = strings->Get("SAVE_CAUSE_OTHER", notice.why);
            break;
    }
    return {strings->Get("SAVE_UNAVAILABLE_TITLE"), strings->Get("SAVE_UNAVAILABLE_BODY", cause)};
}

SaveStoreWatcher& SaveStoreWatcher::Ensure(engine::World& world) {
    if (auto* existing = world.singleton<SaveStoreWatcher>()) return *existing;
    engine::Object& object = world.createObject("SaveStoreWatcher");
    world.keepAcrossLoads(object);
    auto& watcher = object.addComponent<SaveStoreWatcher>();
    world.registerSingleton(watcher);
    return watcher;
}

void SaveStoreWatcher::awake() {
    // Taken before the scene's other components read the store: a reload after this point means
    // they were built from values that are gone.
    seenReloads_ = world().prefs().reloadCount();
}

bool SaveStoreWatcher::busy() const {
    if (auto* ui = DAVAVUD::KelUIManager::Inst()) {
        DialogPanel* panel = ui->Panel<DialogPanel>();
        // A dialog up, or one waiting its turn (between two dialogs the panel is hidden for a frame).
        if (panel && panel->busy()) return true;
    }
    const auto* app = world().find<AppManager>();
    return app && app->state() != STATE::NORMAL;
}

void SaveStoreWatcher::update() {
    engine::Prefs& prefs = world().prefs();
    retryTimer_ += world().time().unscaledDeltaTime;
    if (retryTimer_ >= RETRY_INTERVAL_SEC) {
        retryTimer_ = 0;
        prefs.retryOpen();
    }
    for (auto& notice : prefs.takeNotices()) pending_.push_back(std::move(notice));
    if (busy()) return;

    if (prefs.reloadCount() != seenReloads_) {
        // The store opened at last and its pet replaced the one made up meanwhile: start the scene
        // again from it. Notices of the old state are not shown any more.
        engine::Log::warning("prefs: the saved state could be read at last; reloading the scene from it");
        pending_.erase(
            std::remove_if(pending_.begin(), pending_.end(),
                           [](const auto& n) { return n.kind == engine::PrefsNotice::Kind::Unavailable; }),
            pending_.end());
        world().loadScene(world().activeScene().name);
        seenReloads_ = prefs.reloadCount();
        return;
    }
    if (pending_.empty()) return;
    auto [title, body] = dialogTexts(pending_.front());
    pending_.pop_front();
    Dialog::ShowNormalDialog(title, body);
}
