#pragma once
// The game's dialog calls: set the localized button labels, show through the dialog front, log.
#include <functional>
#include <string>

#include "shell/DialogManager.h"

class Dialog {
public:
    static void ShowTitleDialog(const std::string& title);
    static void ShowNormalDialog(const std::string& title, const std::string& message,
                                 const DialogExtras& extras = {});
    static void ShowSelectDialog(const std::string& title, std::function<void(bool)> callback);
    static void ShowSelectDialog(const std::string& title, const std::string& message,
                                 std::function<void(bool)> callback);
    static void SetNormalLabel();
    static void SetReviewLabel();
};
