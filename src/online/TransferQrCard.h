#pragma once
// The QR code on the upload's success dialog: the link to the web game carrying the new transfer
// code, for a phone's camera. It sits inside the dialog's card, above the title (the card grows to
// hold it), and goes as soon as the dialog shows anything else or closes. Off with the setting
// transfer.qrCode = false.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

class TransferQrCard : public engine::Component {
public:
    static constexpr const char* kSetting = "transfer.qrCode";
    static constexpr engine::Vec2 kSize{200, 200};
    // Puts the card for `code` on the open dialog (the one showing the code); false when it is off,
    // there is no dialog or the link cannot be encoded.
    static bool ShowFor(engine::World& world, const std::string& code);
    // The card on screen now, or null.
    static TransferQrCard* Current(engine::World& world);

    std::string link;                      // what the QR code holds
    engine::Handle<engine::Text> watched;  // the dialog's message, as it was when the card came
    std::string shownWith;

    void update() override { goIfStale(); }
    void lateUpdate() override { goIfStale(); }

private:
    void goIfStale();
};
