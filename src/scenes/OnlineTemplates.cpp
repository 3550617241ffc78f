// The online templates: the code-entry panel of a restore and the server-notice dialog.
#include <string>
#include <tuple>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/Tween.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"
#include "online/DataTransferCodeInputPanel.h"
#include "online/ServerNoticeDialog.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "text/TextStringReplacer.h"

namespace scenes {

namespace {

using scenes::box;

// The notice dialog draws above the game's canvas and the ad widgets, below the dialog panel
// (order 100), so a dialog opened while a notice is up still comes first.
constexpr int kNoticeOrder = 95;

// Adds the replacer only when there is a key. The typed code and the notice's two body texts pass
// none and so keep the font and text they are given.
engine::Text& label(engine::World& world, engine::Object& parent, const std::string& name, engine::Vec2 pos,
                    engine::Vec2 size, float fontSize, const std::string& key = {}) {
    engine::Text& text = scenes::plainLabel(world, parent, name, pos, size, fontSize);
    if (!key.empty()) text.object().addComponent<TextStringReplacer>(key);
    return text;
}

// Icon and key are both optional, and an empty one leaves its child out: the code panel's buttons
// pass only an icon, the notice's only a key. The Button is returned so that the caller can chain
// its onClick listener.
engine::Button& button(engine::World& world, engine::Object& parent, const std::string& name,
                       engine::Vec2 pos, const std::string& icon, const std::string& key = {}) {
    engine::Object& b = box(world, parent, name, pos, {180, 72});
    b.addComponent<engine::Image>().sprite = "Sprites/UI/button";
    auto& result = b.addComponent<engine::Button>();
    if (!icon.empty()) {
        auto& img = box(world, b, "icon", {0, 0}, {52, 52}).addComponent<engine::Image>();
        img.sprite = icon;
        // Lets a tap on the icon reach the button under it.
        img.raycastTarget = false;
    }
    if (!key.empty()) label(world, b, "Text", {0, 0}, {170, 64}, 26, key);
    return result;
}

// The base both panels share: a root without a parent, stretched and dimmed, with its group and
// marker. The caller adds its own script and card afterwards.
engine::Object& dimmedRoot(engine::World& world, const std::string& name, const std::string& marker) {
    engine::Object& root = world.createObject(name);
    root.addComponent<engine::UIRect>().setStretch();
    auto& dim = root.addComponent<engine::Image>();
    dim.sprite = "Sprites/UI/dim";
    dim.color = {0, 0, 0, 0.5f};
    root.addComponent<engine::CanvasGroup>();
    root.addComponent<engine::PanelMarker>(marker);
    return root;
}

// The code-entry panel: a title, the code field with its hint, "ok" and "cancel".
engine::Object* buildCodeInputPanel(engine::World& world) {
    engine::Object& root = dimmedRoot(world, "DataTransferCodeInputPanel", "code");
    auto& panel = root.addComponent<DataTransferCodeInputPanel>();

    engine::Object& card = box(world, root, "Card", {0, 0}, {480, 360});
    card.addComponent<engine::Image>().sprite = "Sprites/UI/panel_small";
    label(world, card, "title", {0, -120}, {420, 50}, 32, "CODE_PANEL_TITLE");

    engine::Object& field = box(world, card, "input", {0, -20}, {400, 80});
    field.addComponent<engine::Image>().sprite = "Sprites/UI/input";
    auto& input = field.addComponent<engine::InputField>();
    input.characterLimit = 40;
    // Hint and typed text have the same place and size, so only one of them may show at a time;
    // the first listener below sees to that.
    engine::Text& hint = label(world, field, "Hint", {0, 0}, {380, 72}, 26, "CODE_PANEL_HINT");
    hint.color = {0.55f, 0.5f, 0.46f, 1};
    engine::Text& shown = label(world, field, "Text", {0, 0}, {380, 72}, 30);
    panel.inputField = engine::handleOf(&input);
    input.onValueChanged.add(
        [t = engine::handleOf(&shown), h = engine::handleOf(&hint)](const std::string& value) {
            if (auto* text = t.get()) text->text = value;
            // An empty value brings the hint back, anything else hides it: typing "A" turns it
            // off, deleting that "A" turns it on again.
            if (auto* placeholder = h.get()) placeholder->object().setActive(value.empty());
        });
    // OnTextChange gets no value, so the panel's way to the text is the inputField handle set
    // above.
    input.onValueChanged.add([p = engine::handleOf(&panel)](const std::string&) {
        if (auto* self = p.get()) self->OnTextChange();
    });

    for (auto [name, pos, icon] : {std::tuple{"ok", engine::Vec2{-110, 110}, "Sprites/UI/icon_ok"},
                                   std::tuple{"cancel", engine::Vec2{110, 110}, "Sprites/UI/icon_cancel"}}) {
        // The lambda runs long after the loop has ended, so it keeps its own copy of the name.
        // Both buttons lead to the same OnButtonClick, and this name is all that tells them apart.
        std::string buttonName = name;
        button(world, card, name, pos, icon).onClick.add([p = engine::handleOf(&panel), buttonName] {
            if (auto* self = p.get()) self->OnButtonClick(buttonName);
        });
    }
    return &root;
}

// The notice dialog: a canvas of its own with the picture above its text (or the text alone), and
// "ok" (opens the notice's link) and "close". The card pops in with a scale tween.
engine::Object* buildServerNoticeDialog(engine::World& world) {
    engine::Object& root = dimmedRoot(world, "ServerNoticeDialog", "notice");
    // A canvas on the root gives the dialog a draw order of its own; the code panel has none.
    root.addComponent<engine::Canvas>().sortingOrder = kNoticeOrder;
    auto& dialog = root.addComponent<ServerNoticeDialog>();

    engine::Object& card = box(world, root, "Card", {0, 0}, {480, 640});
    card.addComponent<engine::Image>().sprite = "Sprites/UI/panel";
    // The same value as the tween's start, so the card can't appear at full size for a moment
    // before the tween takes hold.
    card.transform().localScale = {0.6f, 0.6f, 1};
    auto& tween = card.addComponent<engine::Tween>();
    tween.property = engine::Tween::Property::LocalScale;
    tween.from = {0.6f, 0.6f, 1};
    tween.to = {1, 1, 1};
    tween.duration = 0.25f;
    // OutBack runs a little past the end value and then settles, so the card briefly grows beyond
    // full size.
    tween.curve = engine::Ease::OutBack;
    dialog.utScale = engine::handleOf(&tween);

    // Two layouts fill the same space, y -250 to 170. With a picture, it takes -250 to -10 and its
    // text 10 to 170; the lone text, 420 high around -40, takes all of it. The buttons start at
    // 214, clear of both. Both layouts are built here, and the dialog gets handles to all three
    // parts to choose between them.
    auto& picture = box(world, card, "Picture", {0, -130}, {400, 240}).addComponent<engine::RawImage>();
    picture.raycastTarget = false;
    dialog.rawImage = engine::handleOf(&picture);
    engine::Text& withImage = label(world, card, "BodyWithImage", {0, 90}, {420, 160}, 24);
    // Starts a short text right under the picture instead of leaving it in the middle of its box.
    withImage.valign = engine::TextVAlign::Top;
    dialog.bodyTextWithImage = engine::handleOf(&withImage);
    engine::Text& only = label(world, card, "BodyOnly", {0, -40}, {420, 420}, 26);
    dialog.bodyTextOnly = engine::handleOf(&only);

    for (auto [name, pos, key] : {std::tuple{"ok", engine::Vec2{-110, 250}, "NOTICE_OK"},
                                  std::tuple{"close", engine::Vec2{110, 250}, "NOTICE_CLOSE"}}) {
        std::string buttonName = name;
        // The empty braces are the icon: these buttons carry words, so the key comes after it.
        button(world, card, name, pos, {}, key).onClick.add([d = engine::handleOf(&dialog), buttonName] {
            if (auto* self = d.get()) self->OnButtonClick(buttonName);
        });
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
