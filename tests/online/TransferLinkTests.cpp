// Continuing on another device: the restore link, its QR code, and the card beside the upload's
// success dialog.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Png.h"
#include "online/OnlineGame.h"
#include "online/TransferLink.h"
#include "online/TransferQrCard.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "ui/ButtonManager.h"

namespace {
// The server's answer to an upload. The code K7Q2-9XZ in it is the value that the dialog text and
// the link on the card are compared with further down.
const std::string kSave = R"({"title":"t","text":"x","code":"K7Q2-9XZ"})";

// Takes the game from pressing the upload button to the success dialog. The server must already
// have its /dataTransfer_add answer set, because the last line waits for the request that the
// closed question sends off.
void upload(OnlineGame& game) {
    game.fx.find<ButtonManager>()->OnButtonInput("data_transfer_add");
    game.fx.step(2);
    game.closeDialog();  // closing the question answers yes
    game.waitHttp();
}
}  // namespace

TEST(TransferLink, TheCodeRidesInTheFragmentAndOnlyWellFormedLinksGiveItBack) {
    // The base address may end in a slash or not: this one does and the next does not, and both
    // results have exactly one slash before "play".
    EXPECT_EQ(online::restoreLink("https://pets.example/", "AB12-3"),
              "https://pets.example/play#restore=AB12-3");
    EXPECT_EQ(online::restoreLink("http://127.0.0.1:8787", "9"), "http://127.0.0.1:8787/play#restore=9");
    EXPECT_EQ(online::codeFromRestoreLink("https://pets.example/play#restore=AB12-3"), "AB12-3");
    EXPECT_EQ(online::codeFromRestoreLink("http://h:1/a/play#restore=x"), "x");
    // These are refused for a missing or different scheme, a query in place of or before the
    // fragment, a path that does not end in /play, an empty code, a character such as & or a space
    // inside the code, or another fragment name.
    for (const char* bad :
         {"", "AB12", "pets.example/play#restore=AB", "ftp://h/play#restore=AB", "https://h/play?restore=AB",
          "https://h/play?x=1#restore=AB", "https://h/game#restore=AB", "https://h/play#restore=",
          "https://h/play#restore=A&B", "https://h/play#restore=A B", "https://h/play#other=AB"})
        EXPECT_FALSE(online::codeFromRestoreLink(bad).has_value()) << bad;
    // Length is limited as well: 65 letters are refused although the letter A is fine in a code.
    EXPECT_FALSE(online::codeFromRestoreLink("https://h/play#restore=" + std::string(65, 'A')).has_value());
}

TEST(TransferLink, TheQrCodeIsSquareWithItsThreeFinderPatternsAndDependsOnTheText) {
    auto png = online::qrCodePng("https://pets.example/play#restore=AB12-3", 4);
    ASSERT_TRUE(png);
    int w = 0, h = 0;
    ASSERT_TRUE(engine::pngSize(*png, w, h));
    EXPECT_EQ(w, h);
    // Versions grow by 4 modules from 21; a quiet zone of 4 on each side; 4 pixels a module.
    int modules = w / 4 - 8;
    // The division above drops a remainder, so it is checked here. For the smallest code the sum
    // is (21 + 8) * 4 = 116 pixels, and 116 / 4 - 8 gives 21 back.
    EXPECT_EQ(w % 4, 0);
    EXPECT_GE(modules, 21);
    EXPECT_EQ((modules - 21) % 4, 0);
    auto other = online::qrCodePng("https://pets.example/play#restore=ZZ99-0", 4);
    ASSERT_TRUE(other);
    EXPECT_NE(*png, *other);
    // The dialog test below relies on this: it encodes the card's link again and compares the
    // bytes with the card's texture.
    EXPECT_EQ(*png, *online::qrCodePng("https://pets.example/play#restore=AB12-3", 4))
        << "the same text, the same code";
}

TEST(TransferQr, TheUploadDialogShowsTheLinkAsAQrCodeThatGoesWithTheDialog) {
    OnlineTestServer server;
    server.answer("/dataTransfer_add", 200, kSave);
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    engine::Log::clear();
    upload(game);
    ASSERT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_TRASFER_CODE_GET_SUCCESS_BODY", "K7Q2-9XZ"));
    TransferQrCard* card = TransferQrCard::Current(game.fx.world());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->link, server.base() + "play#restore=K7Q2-9XZ");
    auto* raw = card->object().getComponentInChildren<engine::RawImage>();
    ASSERT_TRUE(raw && raw->texture);
    EXPECT_EQ(*raw->texture, *online::qrCodePng(card->link));
    EXPECT_TRUE(card->object().activeInHierarchy());
    // The link is never logged (the dialog's own debug lines carry its text, as they always have).
    for (const auto& line : engine::Log::snapshot())
        EXPECT_EQ(line.text.find("restore="), std::string::npos) << line.text;

    game.closeDialog();
    game.fx.step(2);
    EXPECT_EQ(TransferQrCard::Current(game.fx.world()), nullptr);
    // Another dialog waits its turn behind it: the card stays with its own dialog and goes with it.
    upload(game);
    ASSERT_NE(TransferQrCard::Current(game.fx.world()), nullptr);
    game.fx.find<ButtonManager>()->OnButtonInput("reset");
    game.fx.step(2);
    EXPECT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_TRASFER_CODE_GET_SUCCESS_BODY", "K7Q2-9XZ"));
    EXPECT_NE(TransferQrCard::Current(game.fx.world()), nullptr);
    game.closeDialog();
    game.fx.step(2);
    EXPECT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_RESET", "Hedgehog"));
    EXPECT_EQ(TransferQrCard::Current(game.fx.world()), nullptr);

    game.dialog()->butCancel->click();
    game.fx.step(2);

    // A code dialog that has to wait its turn gets its card only when it comes on screen: here the
    // answer arrives while the Start Over question is up.
    server.answer("/dataTransfer_add", OnlineTestServer::Answer{.body = kSave, .held = true});
    game.fx.find<ButtonManager>()->OnButtonInput("data_transfer_add");
    game.fx.step(2);
    game.closeDialog();  // yes: the upload goes out and waits for its answer
    game.fx.find<ButtonManager>()->OnButtonInput("reset");
    game.fx.step(2);
    server.release();
    game.waitHttp();
    EXPECT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_RESET", "Hedgehog"));
    EXPECT_EQ(TransferQrCard::Current(game.fx.world()), nullptr);
    game.dialog()->butCancel->click();
    game.fx.step(2);
    ASSERT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_TRASFER_CODE_GET_SUCCESS_BODY", "K7Q2-9XZ"));
    ASSERT_NE(TransferQrCard::Current(game.fx.world()), nullptr);
    EXPECT_TRUE(TransferQrCard::Current(game.fx.world())->object().activeInHierarchy());
}

// The code sits inside its dialog's card, clear of the title, the message and the button, and the
// card still lies on the canvas; once the dialog shows another message the card is its own size.
TEST(TransferQr, TheQrCodeStaysInsideItsDialogClearOfItsTexts) {
    OnlineTestServer server;
    server.answer("/dataTransfer_add", 200, kSave);
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    DialogPanel* dialog = DAVAVUD::KelUIManager::Inst()->Panel<DialogPanel>();
    ASSERT_NE(dialog, nullptr);
    engine::Object* cardObject = dialog->object().findDescendant("Card");
    ASSERT_NE(cardObject, nullptr);
    auto rectOf = [](const engine::Object& o) { return o.getComponent<engine::UIRect>()->rect(); };
    const engine::Rect before = rectOf(*cardObject);
    upload(game);
    TransferQrCard* qr = TransferQrCard::Current(game.fx.world());
    ASSERT_NE(qr, nullptr);
    game.fx.step(1);
    const engine::Rect code = rectOf(qr->object()), card = rectOf(*cardObject);
    auto inside = [](const engine::Rect& in, const engine::Rect& out) {
        return in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w && in.y + in.h <= out.y + out.h;
    };
    auto apart = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    EXPECT_TRUE(inside(code, card)) << "code " << code.x << "," << code.y << " " << code.w << "x" << code.h
                                    << " card " << card.x << "," << card.y << " " << card.w << "x" << card.h;
    EXPECT_TRUE(inside(card, {0, 0, 540, 960})) << "the card leaves the canvas";
    for (engine::Object* o : {&dialog->title->object(), &dialog->msg->object(), &dialog->butClose->object()})
        EXPECT_TRUE(apart(code, rectOf(*o))) << o->name();
    // The button stays where the player's finger expects it.
    EXPECT_NEAR(rectOf(dialog->butClose->object()).y + rectOf(dialog->butClose->object()).h,
                before.y + before.h, before.h / 2);

    game.closeDialog();
    game.fx.step(2);
    game.fx.find<ButtonManager>()->OnButtonInput("reset");
    game.fx.step(2);
    const engine::Rect after = rectOf(*cardObject);
    EXPECT_EQ(TransferQrCard::Current(game.fx.world()), nullptr);
    EXPECT_FLOAT_EQ(after.h, before.h);
    EXPECT_FLOAT_EQ(after.y, before.y);
}

TEST(TransferQr, OffTheDialogIsAsEver) {
    OnlineTestServer server;
    server.answer("/dataTransfer_add", 200, kSave);
    OnlineGame game(onlineOptions(server.base(), {{"transfer.qrCode", false}}));
    engine::WorldScope running{game.fx.world()};
    upload(game);
    EXPECT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_TRASFER_CODE_GET_SUCCESS_BODY", "K7Q2-9XZ"));
    EXPECT_EQ(TransferQrCard::Current(game.fx.world()), nullptr);
}
