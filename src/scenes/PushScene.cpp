// "push": the welcome picture of a first launch, shown for a moment before the main scene.
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "shell/PushSceneManager.h"

namespace scenes {

void buildPush(engine::World& world) {
    engine::Object& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::UIRect>().setStretch();
    engine::Object& bg = world.createObject("bg", &canvas.transform());
    bg.addComponent<engine::UIRect>().setStretch();
    bg.addComponent<engine::Image>().sprite = "Sprites/Push/bg";
    world.createObject("PushSceneManager").addComponent<PushSceneManager>();
}

}  // namespace scenes
