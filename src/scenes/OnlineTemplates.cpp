// The online templates: the code-entry panel of a restore and the server-notice dialog.
#include <string>
#include <tuple>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/Tween.h"
#include "engine/ui/UI.h"
#include "online/DataTransferCodeInputPanel.h"
#include "online/ServerNoticeDialog.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"

namespace scenes {

namespace {

// The notice dialog draws above the game's canvas and the ad widgets, below the dialog panel
// (order 100), so a dialog opened while a notice is up still comes first.
constexpr int kNoticeOrder = 95;

// The panels' "ok", "cancel" and "close" buttons.
constexpr engine::Vec2 kButtonSize{180, 72};

// The code-entry panel: a title, the code field with its hint, "ok" and "cancel".
engine::Object* buildCodeInputPanel(engine::World& world) {
    engine::Object& root = panelRoot(world, "DataTransferCodeInputPanel", "code");
    auto& panel = root.addComponent<DataTransferCodeInputPanel>();

    engine::Object& card = scenes::card(world, root, {0, 0}, {480, 360}, "Sprites/UI/panel_small");
    label(world, card, "title", {0, -120}, {420, 50}, 32, "CODE_PANEL_TITLE").maxGrow = {1, 1.3f};

    auto& input = inputField(world, card, "input", {0, -20}, {400, 80}, 40);
    engine::Object& field = input.object();
    engine::Text& hint = label(world, field, "Hint", {0, 0}, {380, 72}, 26, "CODE_PANEL_HINT");
    hint.color = {0.55f, 0.5f, 0.46f, 1};
    hint.maxGrow = {1, 1};  // inside the field
    engine::Text& shown = plainLabel(world, field, "Text", {0, 0}, {380, 72}, 30);
    shown.maxGrow = {1, 1};
    panel.inputField = engine::handleOf(&input);
    input.onValueChanged.add(
        [t = engine::handleOf(&shown), h = engine::handleOf(&hint)](const std::string& value) {
            if (auto* text = t.get()) text->text = value;
            if (auto* placeholder = h.get()) placeholder->object().setActive(value.empty());
        });
    input.onValueChanged.add([p = engine::handleOf(&panel)](const std::string&) {
        if (auto* self = p.get()) self->OnTextChange();
    });

    for (auto [name, pos, icon] : {std::tuple{"ok", engine::Vec2{-110, 110}, "Sprites/UI/icon_ok"},
                                   std::tuple{"cancel", engine::Vec2{110, 110}, "Sprites/UI/icon_cancel"}})
        buttonIcon(world, panelButton(world, card, panel, name, pos, kButtonSize, "Sprites/UI/button"), icon,
                   52);
    return &root;
}

// The notice dialog: a canvas of its own with the picture above its text (or the text alone), and
// "ok" (opens the notice's link) and "close". The card pops in with a scale tween.
engine::Object* buildServerNoticeDialog(engine::World& world) {
    engine::Object& root = panelRoot(world, "ServerNoticeDialog", "notice");
    root.addComponent<engine::Canvas>().sortingOrder = kNoticeOrder;
    auto& dialog = root.addComponent<ServerNoticeDialog>();

    engine::Object& card = scenes::card(world, root, {0, 0}, {480, 640}, "Sprites/UI/panel");
    card.transform().localScale = {0.6f, 0.6f, 1};
    auto& tween = card.addComponent<engine::Tween>();
    tween.property = engine::Tween::Property::LocalScale;
    tween.from = {0.6f, 0.6f, 1};
    tween.to = {1, 1, 1};
    tween.duration = 0.25f;
    tween.curve = engine::Ease::OutBack;
    dialog.utScale = engine::handleOf(&tween);

    auto& picture = box(world, card, "Picture", {0, -130}, {400, 240}).addComponent<engine::RawImage>();
    picture.raycastTarget = false;
    dialog.rawImage = engine::handleOf(&picture);
    engine::Text& withImage = plainLabel(world, card, "BodyWithImage", {0, 90}, {420, 160}, 24);
    withImage.valign = engine::TextVAlign::Top;
    withImage.maxGrow = {1, 1};  // between the picture and the buttons
    dialog.bodyTextWithImage = engine::handleOf(&withImage);
    engine::Text& only = plainLabel(world, card, "BodyOnly", {0, -40}, {420, 420}, 26);
    only.maxGrow = {1, 1};
    dialog.bodyTextOnly = engine::handleOf(&only);

    for (auto [name, pos, key] : {std::tuple{"ok", engine::Vec2{-110, 250}, "NOTICE_OK"},
                                  std::tuple{"close", engine::Vec2{110, 250}, "NOTICE_CLOSE"}}) {
        engine::Button& b = panelButton(world, card, dialog, name, pos, kButtonSize, "Sprites/UI/button");
        label(world, b.object(), "Text", {0, 0}, {170, 64}, 26, key).maxGrow = {1, 1};
    }
    return &root;
}

}  // namespace

void registerOnlineTemplates(engine::Resources& resources) {
    // The main scene sets this same string as its DataTransferManager's codeInputPanelTemplate, so
    // change both together. The notice's path comes from a constant of its class instead.
    resources.registerTemplate("UI/DataTransferCodeInputPanel", buildCodeInputPanel);
    resources.registerTemplate(ServerNoticeDialog::TEMPLATE_PATH, buildServerNoticeDialog);
}

}  // namespace scenes
