/*
 * Each update looks for a pending code and, once the game is in its normal state with no marked
 * panel active, asks the player about it; a yes opens the code-entry panel and fills the code in.
 */
#include "online/RestoreLinkOffer.h"

#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/PanelMarker.h"
#include "online/DataTransferCodeInputPanel.h"
#include "online/DataTransferManager.h"
#include "shell/Dialog.h"
#include "sim/AppManager.h"
#include "text/StringMasterManager.h"

void RestoreLinkOffer::update() {
    engine::World& w = world();
    Pending& pending = w.perWorld<Pending>();
    if (pending.code.empty()) return;
    // Only over the quiet home screen: not during the start's dialogs, a move or an open panel.
    AppManager* app = w.find<AppManager>();
    if (!app || app->state() != STATE::NORMAL) return;
    for (auto* marker : w.findAll<engine::PanelMarker>())
        if (marker->object().activeInHierarchy()) return;

    std::string code = std::move(pending.code);
    // Cleared before the dialog opens, or a later update could ask again; a refusal therefore uses
    // the offer up too. A moved-from string has no guaranteed content, so the move alone is not
    // enough.
    pending.code.clear();
    auto self = handleAs<RestoreLinkOffer>();
    Dialog::ShowSelectDialog(StringMasterManager::Instance()->Get("RESTORE_LINK_CONFIRM"),
                             [self, code](bool yes) {
                                 RestoreLinkOffer* offer = self.get();
                                 if (!yes || !offer) return;
                                 engine::World& world = offer->world();
                                 auto* transfer = world.find<DataTransferManager>();
                                 if (!transfer) return;
                                 transfer->StartGetData();
                                 // StartGetData opens no panel when the scene has no canvas, so
                                 // the panel is looked up and tested.
                                 if (auto* panel = world.find<DataTransferCodeInputPanel>())
                                     if (auto* field = panel->inputField.get()) field->setText(code);
                             });
}
