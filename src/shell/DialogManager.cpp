/*
 * Hands every dialog to the DialogPanel as a DialogConfig, and the panel shows or queues it and
 * later runs the action. The four Show forms differ only in whether they carry a title and whether
 * they ask a question; each returns 0, so the answer comes through the callback and not the return
 * value. Native messages take a separate path: their id is looked up in _delegates. One instance
 * per world is kept across scene loads, and awake removes a duplicate.
 */
#include "shell/DialogManager.h"

#include <any>
#include <charconv>

#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/World.h"
#include "platform/NativeDialog.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"

// Tries three sources in order: the registered instance, one already present in the scene, then a
// new object. Registering the scene's own component here lets a caller use it before its awake has
// run; that awake then finds itself held and leaves the registration alone.
DialogManager* DialogManager::Instance() {
    engine::World& w = engine::World::running("DialogManager::Instance()");
    if (auto* existing = w.singleton<DialogManager>()) return existing;
    if (auto* inScene = w.find<DialogManager>()) {
        w.registerSingleton(*inScene);
        inScene->isInstance_ = true;
        w.keepAcrossLoads(inScene->object());
        return inScene;
    }
    engine::Object& obj = w.createObject("DialogManager");
    auto& front = obj.addComponent<DialogManager>();  // its creation hook makes it the instance
    w.keepAcrossLoads(obj);
    return &front;
}

void DialogManager::awake() {
    onMessage("OnSubmit", [this](const std::string& id) { OnSubmit(id); });
    onMessage("OnCancel", [this](const std::string& id) { OnCancel(id); });
    DialogManager* held = world().singleton<DialogManager>();
    if (!held) {
        world().registerSingleton(*this);
        isInstance_ = true;
        world().keepAcrossLoads(object());
        // Only the component that registers itself here resets the callbacks and sends these
        // default labels.
        _delegates.clear();
        SetLabel("YES", "NO", "CLOSE");
    } else if (held != this) {
        // Destroys the whole object, so anything else attached to a duplicate goes with it.
        world().destroy(object());
    }
}

void DialogManager::onDestroy() {
    // Callbacks still pending are dropped without an answer.
    _delegates.clear();
}

void DialogManager::show(const std::string& title, const std::string& msg, Callback del, bool question,
                         const DialogExtras& extras) {
    auto* ui = DAVAVUD::KelUIManager::Inst();
    if (!ui) {
        engine::Log::warning("no panel manager: dialog not shown: " + msg);
        return;
    }
    // DialogPanel::Show recognises the request by casting the std::any to exactly DialogConfig;
    // another type would take its branch without texts or action.
    ui->Show<DialogPanel>(
        std::any(DialogConfig{title, msg, std::move(del), question, extras.owner, extras.onShown}));
}

int32_t DialogManager::ShowSelectDialog(const std::string& msg, Callback del, const DialogExtras& extras) {
    engine::Log::debug("111111111111<<<<<<" + msg);
    show("", msg, std::move(del), true, extras);
    return 0;
}

int32_t DialogManager::ShowSelectDialog(const std::string& title, const std::string& msg, Callback del,
                                        const DialogExtras& extras) {
    engine::Log::debug("2222222222<<<<<<" + title + "___" + msg);
    show(title, msg, std::move(del), true, extras);
    return 0;
}

int32_t DialogManager::ShowSubmitDialog(const std::string& msg, Callback del, const DialogExtras& extras) {
    engine::Log::debug("33333333333333<<<<<<" + msg);
    show("", msg, std::move(del), false, extras);
    return 0;
}

int32_t DialogManager::ShowSubmitDialog(const std::string& title, const std::string& msg, Callback del,
                                        const DialogExtras& extras) {
    engine::Log::debug("4444444444444444<<<<<<" + title + "___" + msg);
    show(title, msg, std::move(del), false, extras);
    return 0;
}

void DialogManager::SetLabel(const std::string& decide, const std::string& cancel, const std::string& close) {
    engine::Log::debug("555555555555555555<<<<<<" + decide + "___" + cancel + "___" + close);
    world().bridge().callStatic(platform::kNativeDialogClass, "SetLabel", {decide, cancel, close});
}

// Counts as a refusal: the callback gets false. The native side is told first, even when the id
// turns out to be unknown.
void DialogManager::DissmissDialog(int32_t id) {
    world().bridge().callStatic(platform::kNativeDialogClass, "DissmissDialog", {id});
    auto it = _delegates.find(id);
    if (it == _delegates.end()) {
        engine::Log::warning("undefined id:" + std::to_string(id));
        return;
    }
    Callback cb = std::move(it->second);
    _delegates.erase(it);
    if (cb) cb(false);
}

void DialogManager::answer(const std::string& idStr, bool result) {
    int32_t id = 0;
    auto [end, ec] = std::from_chars(idStr.data(), idStr.data() + idStr.size(), id);
    // The whole string must be a number in int32_t range. "12" looks up id 12, while "12a" stops
    // at the letter and, like an empty or overflowing string, is treated as an unknown id.
    auto it =
        (ec == std::errc() && end == idStr.data() + idStr.size()) ? _delegates.find(id) : _delegates.end();
    if (it == _delegates.end()) {
        engine::Log::warning("undefined id:" + idStr);
        return;
    }
    // The callback is taken out and its entry erased before it runs, so it can run only once and
    // may itself change the map.
    Callback cb = std::move(it->second);
    _delegates.erase(it);
    if (cb) cb(result);
}

void DialogManager::OnSubmit(const std::string& idStr) {
    answer(idStr, true);
}

void DialogManager::OnCancel(const std::string& idStr) {
    answer(idStr, false);
}
