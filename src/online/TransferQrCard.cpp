/*
 * Places a QR code of the restore link on the open dialog and takes it away when the dialog moves
 * on. ShowFor builds the card and records the message it belongs to; from then on the card
 * compares that record with the live message in both update and lateUpdate.
 */
#include "online/TransferQrCard.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "online/Define.h"
#include "online/TransferLink.h"
#include "shell/DialogPanel.h"

// The dialog must already show its final message when this is called: a later change of the text
// counts as a new message and removes the card.
bool TransferQrCard::ShowFor(engine::World& world, const std::string& code) {
    if (!world.settings().getBool(kSetting, true)) return false;
    DialogPanel* dialog = world.find<DialogPanel>();
    engine::Text* msg = dialog ? dialog->msg.get() : nullptr;
    if (!dialog || !msg) return false;
    std::string link = online::restoreLink(Define::get().SERVER_NOTICE_ROOT_URL, code);
    auto png = online::qrCodePng(link);
    if (!png) {
        engine::Log::warning("data transfer: the link could not be drawn as a QR code");
        return false;
    }
    // The old card goes only after every check has passed, so a call that returns false leaves it
    // in place.
    if (TransferQrCard* old = Current(world)) world.destroy(old->object());

    // Inside the dialog's card, above its title (the card grows to hold it): a white plate with the
    // code's picture.
    engine::Object& card = world.createObject("TransferQr", &dialog->transform());
    card.addComponent<engine::UIRect>().setFixed({0.5f, 0.5f}, {0, 0}, kSize);
    auto& plate = card.addComponent<engine::Image>();
    plate.color = engine::Color::white();
    engine::Object& picture = world.createObject("qr", &card.transform());
    picture.addComponent<engine::UIRect>().setStretch(8, 8, 8, 8);
    auto& raw = picture.addComponent<engine::RawImage>();
    raw.raycastTarget = false;
    raw.setTexture(std::make_shared<const std::vector<unsigned char>>(std::move(*png)));
    auto& self = card.addComponent<TransferQrCard>();
    self.link = std::move(link);
    self.watched = engine::handleOf(msg);
    self.shownWith = msg->text;
    dialog->ShowFigure(card, kSize);
    return true;
}

TransferQrCard* TransferQrCard::Current(engine::World& world) {
    // A destroyed card can still be found while its destruction is pending, so such cards are
    // skipped; otherwise a card just replaced could be returned.
    for (TransferQrCard* c : world.findAll<TransferQrCard>())
        if (!c->object().destroyPending()) return c;
    return nullptr;
}

// The card is stale when the message object is gone, its text differs or it is no longer active in
// the hierarchy.
void TransferQrCard::goIfStale() {
    engine::Text* msg = watched.get();
    if (msg && msg->text == shownWith && msg->object().activeInHierarchy()) return;
    // While the dialog holds this card as its figure, removal is left to the dialog, which has to
    // give up its own reference too.
    if (DialogPanel* dialog = world().find<DialogPanel>(); dialog && dialog->figure() == &object()) {
        dialog->ClearFigure();
        return;
    }
    // Destruction may be deferred, so the card is hidden first.
    object().setActive(false);
    world().destroy(object());
}
