// The farewell in the main scene: the director that runs it, and its card (the pet asleep on a
// cloud under an evening sky, its name above the horizon, the days together and a word of thanks on
// the calm ground below it), over the home and under the dialogs.
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "sim/AppManager.h"
#include "sim/Farewell.h"
#include "ui/ImageFrames.h"

namespace scenes {

namespace {

engine::Text& cardLabel(engine::World& world, engine::Object& card, const char* name, float y,
                        engine::Vec2 size, float fontSize) {
    // The language's font; the farewell fills in the text.
    engine::Text& text = label(world, card, name, {0, y}, size, fontSize, {}, {0.5f, 0});
    text.color = {0.42f, 0.3f, 0.36f, 1};
    return text;
}

}  // namespace

void addFarewellToMainScene(engine::World& world, AppManager& app) {
    engine::Object& root = world.createObject("Farewell");
    root.addComponent<engine::Canvas>().sortingOrder = 5;
    root.addComponent<engine::UIRect>().setStretch();
    auto& farewell = root.addComponent<Farewell>();

    engine::Object& card = world.createObject("card", &root.transform());
    card.addComponent<engine::UIRect>().setStretch();
    card.addComponent<engine::Image>().sprite = "Sprites/Moments/farewell/0";
    auto& twinkle = card.addComponent<ImageFrames>();  // the stars twinkle, the cloud drifts
    twinkle.folder = "Sprites/Moments/farewell";
    twinkle.frames = 2;
    twinkle.fps = 1;
    auto& group = card.addComponent<engine::CanvasGroup>();
    farewell.title = engine::handleOf(&cardLabel(world, card, "title", 690, {480, 56}, 36));
    farewell.days = engine::handleOf(&cardLabel(world, card, "days", 786, {480, 40}, 26));
    farewell.body = engine::handleOf(&cardLabel(world, card, "body", 848, {480, 72}, 22));
    farewell.card = card.handle();
    farewell.cardGroup = engine::handleOf(&group);
    card.setActive(false);
    app.farewell = engine::handleOf(&farewell);
}

}  // namespace scenes
