#include "ui/SaveStoreWatcher.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/World.h"
#include "shell/Dialog.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "shell/kel/ToolManager.h"
#include "sim/AppManager.h"
#include "text/StringMasterManager.h"

namespace {

using Kind = engine::PrefsNotice::Kind;
using Cause = engine::PrefsNotice::Cause;

std::string causeText(const engine::PrefsNotice& notice) {
    StringMasterManager* strings = StringMasterManager::Instance();
    switch (notice.cause) {
        case Cause::NoPermission:
            return strings->Get("SAVE_CAUSE_NO_PERMISSION");
        case Cause::DiskFull:
            return strings->Get("SAVE_CAUSE_DISK_FULL");
        case Cause::InUse:
            return strings->Get("SAVE_CAUSE_IN_USE");
        case Cause::Other:
            break;
    }
    return strings->Get("SAVE_CAUSE_OTHER", notice.why);
}

bool shownAsToast(Kind kind) {
    return kind == Kind::SaveFailed || kind == Kind::SavedAgain;
}

}  // namespace

std::pair<std::string, std::string> SaveStoreWatcher::dialogTexts(const engine::PrefsNotice& notice) {
    StringMasterManager* strings = StringMasterManager::Instance();
    switch (notice.kind) {
        case Kind::Damaged:
            return {strings->Get("SAVE_DAMAGED_TITLE"),
                    strings->Get("SAVE_DAMAGED_BODY", notice.movedTo.string())};
        case Kind::CannotSave:
            return {strings->Get("SAVE_CANNOT_SAVE_TITLE"),
                    strings->Get("SAVE_CANNOT_SAVE_BODY", causeText(notice))};
        default:
            return {strings->Get("SAVE_UNAVAILABLE_TITLE"),
                    strings->Get("SAVE_UNAVAILABLE_BODY", causeText(notice))};
    }
}

std::string SaveStoreWatcher::toastText(const engine::PrefsNotice& notice) {
    StringMasterManager* strings = StringMasterManager::Instance();
    if (notice.kind == Kind::SavedAgain) return strings->Get("SAVE_AGAIN_TOAST");
    switch (notice.cause) {
        case Cause::NoPermission:
            return strings->Get("SAVE_FAILED_TOAST_NO_PERMISSION");
        case Cause::DiskFull:
            return strings->Get("SAVE_FAILED_TOAST_DISK_FULL");
        case Cause::InUse:
            return strings->Get("SAVE_FAILED_TOAST_IN_USE");
        case Cause::Other:
            break;
    }
    return strings->Get("SAVE_FAILED_TOAST");
}

SaveStoreWatcher& SaveStoreWatcher::Ensure(engine::World& world) {
    // A scene that loads again gets the same watcher, with its queue intact.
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

void SaveStoreWatcher::showDialog(const engine::PrefsNotice& notice) {
    auto [title, body] = dialogTexts(notice);
    if (notice.kind != Kind::Unavailable) return Dialog::ShowNormalDialog(title, body);
    auto self = handleAs<SaveStoreWatcher>();
    Dialog::SetNormalLabel();
    DialogManager::Instance()->ShowSubmitDialog(title, body,
                                                [self](bool) {
                                                    if (auto* watcher = self.get())
                                                        watcher->unavailableShown_ = false;
                                                },
                                                {.onShown = [self] {
                                                    if (auto* watcher = self.get())
                                                        watcher->unavailableShown_ = true;
                                                }});
}

void SaveStoreWatcher::update() {
    engine::Prefs& prefs = world().prefs();
    if (!savedAtStart_) {
        // A first save once the game has started (its pet shown, its moments stamped) finds out at
        // once whether the store can be written at all, so the player hears of it now rather than at
        // the first trip to the background.
        const auto* app = world().find<AppManager>();
        if (app && app->state() == STATE::NORMAL) {
            savedAtStart_ = true;
            prefs.save();
        }
    }
    retryTimer_ += world().time().unscaledDeltaTime;
    if (retryTimer_ >= RETRY_INTERVAL_SEC) {
        retryTimer_ = 0;
        prefs.retry();
    }
    for (auto& notice : prefs.takeNotices()) {
        if (notice.kind == Kind::SavedAgain) {
            // What the dialogs still waiting would say is no longer so.
            std::erase_if(pending_, [](const auto& n) {
                return n.kind == Kind::Unavailable || n.kind == Kind::CannotSave;
            });
        }
        if (!shownAsToast(notice.kind)) {
            pending_.push_back(std::move(notice));
            continue;
        }
        // Said at once, over whatever is on screen; the log has the details.
        if (auto* tools = Kel::ToolManager::Instance()) tools->ShowToast(toastText(notice));
    }

    if (prefs.reloadCount() != seenReloads_) {
        // The store opened at last and its pet replaced the one made up meanwhile: start the scene
        // again from it. The dialog saying the pet could not be loaded goes first, by itself.
        if (unavailableShown_) {
            unavailableShown_ = false;
            if (auto* ui = DAVAVUD::KelUIManager::Inst())
                if (DialogPanel* panel = ui->Panel<DialogPanel>()) panel->Answer(true);
        }
        std::erase_if(pending_, [](const auto& n) { return n.kind == Kind::Unavailable; });
        if (busy()) return;
        engine::Log::warning("prefs: the saved state could be read at last; reloading the scene from it");
        world().loadScene(world().activeScene().name);
        seenReloads_ = prefs.reloadCount();
        return;
    }
    if (busy() || pending_.empty()) return;
    engine::PrefsNotice notice = std::move(pending_.front());
    pending_.pop_front();
    showDialog(notice);
}
