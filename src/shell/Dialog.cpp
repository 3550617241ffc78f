/*
 * Wraps DialogManager so that callers need not deal with button labels. Each Show call first sends
 * the normal labels, then shows the dialog, then logs it. Labels set through SetReviewLabel
 * therefore last only until the next Show call made here.
 */
#include "shell/Dialog.h"

#include "engine/Log.h"
#include "shell/DialogManager.h"
#include "text/StringMasterManager.h"

namespace {
// Stands in as the action for dialogs whose answer nobody needs.
void doNothing(bool) {}
}  // namespace

void Dialog::ShowTitleDialog(const std::string& title) {
    SetNormalLabel();
    // The one-text overload treats its string as the message, so this title appears in the panel's
    // message field and the title field stays empty.
    DialogManager::Instance()->ShowSubmitDialog(title, doNothing);
    engine::Log::debug("ダイアログ: " + title);
}

void Dialog::ShowNormalDialog(const std::string& title, const std::string& message,
                              const DialogExtras& extras) {
    SetNormalLabel();
    DialogManager::Instance()->ShowSubmitDialog(title, message, doNothing, extras);
    engine::Log::debug("ダイアログ: " + title + " " + message);
}

void Dialog::ShowSelectDialog(const std::string& title, std::function<void(bool)> callback) {
    SetNormalLabel();
    // The wrapper accepts an empty callback; calling an empty std::function directly would throw
    // std::bad_function_call.
    DialogManager::Instance()->ShowSelectDialog(title, [callback](bool result) {
        if (callback) callback(result);
    });
    engine::Log::debug("ダイアログ: " + title);
}

void Dialog::ShowSelectDialog(const std::string& title, const std::string& message,
                              std::function<void(bool)> callback) {
    SetNormalLabel();
    DialogManager::Instance()->ShowSelectDialog(title, message, [callback](bool result) {
        if (callback) callback(result);
    });
    engine::Log::debug("ダイアログ: " + title);
}

// Texts are looked up on every call, so the labels follow whatever the string manager returns at
// that time.
void Dialog::SetNormalLabel() {
    StringMasterManager* strings = StringMasterManager::Instance();
    std::string decide = strings->Get("BUTTON_OK");
    std::string cancel = strings->Get("BUTTON_CANCEL");
    std::string close = strings->Get("BUTTON_CLOSE");
    DialogManager::Instance()->SetLabel(decide, cancel, close);
}

void Dialog::SetReviewLabel() {
    StringMasterManager* strings = StringMasterManager::Instance();
    std::string decide = strings->Get("BUTTON_CHEER");
    std::string cancel = strings->Get("BUTTON_DECLINE");
    std::string close = strings->Get("BUTTON_CLOSE");
    DialogManager::Instance()->SetLabel(decide, cancel, close);
}
