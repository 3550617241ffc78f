// The settings page behind the menu's gear (a template the menu's dispatcher opens).
#include <string>

#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "text/TextStringReplacer.h"
#include "ui/SettingsPanel.h"

namespace scenes {

namespace {

// Adds the replacer even without a key, as the row labels need it: they pass none.
engine::Text& settingsLabel(engine::World& world, engine::Object& parent, const std::string& name,
                            engine::Vec2 pos, engine::Vec2 size, float fontSize,
                            const std::string& key = {}) {
    engine::Text& text = plainLabel(world, parent, name, pos, size, fontSize);
    text.object().addComponent<TextStringReplacer>(key);
    return text;
}

engine::Object* buildSettingsPanel(engine::World& world) {
    engine::Object& root = world.createObject("SettingsPanel");
    root.addComponent<engine::UIRect>().setStretch();
    auto& dim = root.addComponent<engine::Image>();
    dim.sprite = "Sprites/UI/dim";
    dim.color = {0, 0, 0, 0.5f};
    root.addComponent<engine::CanvasGroup>();
    root.addComponent<engine::PanelMarker>("settings");
    auto& panel = root.addComponent<SettingsPanel>();

    // This list decides the number of rows, their order and the name a click reports.
    const auto& rows = SettingsPanel::rowNames();
    const float rowStep = 86;
    const float keysHeight = 90;  // the keyboard's shortcut list under the rows
    // 130 from the card's top to the first row's centre, one step per further row, 76 below the
    // last centre, then the key list. Five rows give 130 + 344 + 76 + 90 = 640. The list must hold
    // at least one name, because size() - 1 is unsigned and would wrap on an empty one.
    const float height = 130 + rowStep * static_cast<float>(rows.size() - 1) + 76 + keysHeight;
    engine::Object& card = box(world, root, "Card", {0, -100}, {500, height});
    card.addComponent<engine::Image>().sprite = "Sprites/UI/panel";
    settingsLabel(world, card, "title", {0, -height / 2 + 50}, {400, 50}, 34, "SETTINGS_TITLE");

    auto self = engine::handleOf(&panel);
    // The helper itself captures by reference and is used only within this function. The click
    // handler outlives it, so that one holds the panel's handle and the name by value.
    auto addButton = [&](const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                         const char* background) {
        engine::Object& b = box(world, card, name, pos, size);
        b.addComponent<engine::Image>().sprite = background;
        b.addComponent<engine::Button>().onClick.add([self, name] {
            if (auto* p = self.get()) p->OnButtonClick(name);
        });
        return &b;
    };
    // Centred 46 in from the top right corner; at 64 wide that leaves a margin of 14 on both
    // sides.
    engine::Object* close =
        addButton("close", {500 / 2 - 46, -height / 2 + 46}, {64, 64}, "Sprites/UI/button_round");
    engine::Object& icon = box(world, *close, "icon", {0, 0}, {44, 44});
    auto& img = icon.addComponent<engine::Image>();
    img.sprite = "Sprites/UI/icon_menu_close";
    img.raycastTarget = false;

    for (size_t i = 0; i < rows.size(); ++i) {
        // With five rows the card's top is at -320, so the centres run from -190 to 154.
        float y = -height / 2 + 130 + rowStep * static_cast<float>(i);
        engine::Object* b = addButton(rows[i], {0, y}, {440, 72}, "Sprites/UI/button");
        engine::Text& text = settingsLabel(world, *b, "Text", {0, 0}, {420, 68}, 24);
        // Pairs the row's name with its label, so the panel can reach the right text for a row.
        panel.labels.emplace_back(rows[i], engine::handleOf(&text));
    }
    // Half a row (36), a gap of 10 and half the list's own height below the last row's centre.
    // With five rows that is 154 + 36 + 10 + 45 = 245, so the list ends at 290, 30 above the
    // card's bottom edge.
    float keysY =
        -height / 2 + 130 + rowStep * static_cast<float>(rows.size() - 1) + 36 + keysHeight / 2 + 10;
    settingsLabel(world, card, "keys", {0, keysY}, {460, keysHeight}, 17, "SETTINGS_KEYS");
    return &root;
}

}  // namespace

// Called from registerMainTemplates, so it needs no call of its own.
void registerSettingsTemplates(engine::Resources& resources) {
    resources.registerTemplate("UI/SettingsPanel", buildSettingsPanel);
}

}  // namespace scenes
