// The game's interface art, set on every world before its scenes are built.
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"

namespace scenes {

void setUpCanvas(engine::World& world) {
    engine::CanvasSettings& canvas = world.canvasSettings();
    canvas.referenceSize = kCanvasSize;
    // The stretchable interface art: the caps and corners stay their own size.
    canvas.nineSlices = {
        {"Sprites/UI/button", {48, 0, 48, 0}},
        {"Sprites/UI/button_pressed", {48, 0, 48, 0}},
        {"Sprites/UI/panel", {48, 48, 48, 48}},
        {"Sprites/UI/panel_small", {48, 48, 48, 48}},
        {"Sprites/UI/input", {24, 24, 24, 24}},
        {"Sprites/UI/toast", {36, 0, 36, 0}},
        // The gift box's card after a photo.
        {"Sprites/UI/offer", {40, 40, 40, 40}},
        // The ribbon behind the pet's name and the need meters.
        {"Sprites/UI/name_tag", {28, 0, 28, 0}},
        {"Sprites/UI/meter_bg", {13, 0, 13, 0}},
        {"Sprites/UI/meter_food", {13, 0, 13, 0}},
        {"Sprites/UI/meter_water", {13, 0, 13, 0}},
        {"Sprites/UI/meter_low", {13, 0, 13, 0}},
        // High contrast: the plate behind every text.
        {"Sprites/UI/text_plate", {16, 16, 16, 16}},
    };
    canvas.defaultFont = "Font/ja/1";
    canvas.textPlate = "Sprites/UI/text_plate";
    // No text of the game is drawn smaller than this at 100% text size, however long it is in the
    // player's language: the layouts leave room for it.
    canvas.minTextSize = kMinTextSize;
}

}  // namespace scenes
