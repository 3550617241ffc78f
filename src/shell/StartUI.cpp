/*
 * Sends the loading event first, then hands over to LoadingUIPanel.
 */
#include "shell/StartUI.h"

#include "shell/LoadingUIPanel.h"
#include "shell/TJ.h"

void StartUI::start() {
    TJ::App_loading_show();
    DAVAVUD::LoadingUIPanel::StartDavAvud();
}
