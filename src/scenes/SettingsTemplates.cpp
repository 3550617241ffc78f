// The settings page behind the menu's gear (a template the menu's dispatcher opens).
#include <string>

#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "ui/SettingsPanel.h"

namespace scenes {

namespace {

engine::Object* buildSettingsPanel(engine::World& world) {
    engine::Object& root = panelRoot(world, "SettingsPanel", "settings");
    auto& panel = root.addComponent<SettingsPanel>();

    // Each row is a button: the setting and its value, and under it what the setting does.
    const auto& rows = SettingsPanel::rowNames();
    const engine::Vec2 rowSize{440, 84};
    const float rowStep = 94;
    const float keysHeight = 90;  // the keyboard's shortcut list under the rows
    const float height = 130 + rowStep * static_cast<float>(rows.size() - 1) + 76 + keysHeight;
    engine::Object& card = scenes::card(world, root, {0, -100}, {500, height}, "Sprites/UI/panel");
    label(world, card, "title", {0, -height / 2 + 50}, {400, 50}, 34, "SETTINGS_TITLE").maxGrow = {1, 1.3f};
    buttonIcon(world,
               panelButton(world, card, panel, "close", {500 / 2 - 46, -height / 2 + 46}, {64, 64},
                           "Sprites/UI/button_round"),
               "Sprites/UI/icon_menu_close", 44);

    for (size_t i = 0; i < rows.size(); ++i) {
        float y = -height / 2 + 130 + rowStep * static_cast<float>(i);
        engine::Button& b = panelButton(world, card, panel, rows[i], {0, y}, rowSize, "Sprites/UI/button");
        engine::Text& text = label(world, b.object(), "Text", {0, -14}, {420, 42}, 24);
        text.maxGrow = {1, 1};  // inside its button
        panel.labels.emplace_back(rows[i], engine::handleOf(&text));
        engine::Text& hint =
            label(world, b.object(), "Hint", {0, 22}, {420, 28}, 16, SettingsPanel::hintKey(rows[i]));
        hint.color = {0.45f, 0.34f, 0.28f, 1};
        hint.maxGrow = {1, 1};
    }
    float keysY =
        -height / 2 + 130 + rowStep * static_cast<float>(rows.size() - 1) + 36 + keysHeight / 2 + 10;
    label(world, card, "keys", {0, keysY}, {460, keysHeight}, 17, "SETTINGS_KEYS").maxGrow = {1, 1.2f};
    return &root;
}

}  // namespace

// Called from registerMainTemplates, so it needs no call of its own.
void registerSettingsTemplates(engine::Resources& resources) {
    resources.registerTemplate("UI/SettingsPanel", buildSettingsPanel);
}

}  // namespace scenes
