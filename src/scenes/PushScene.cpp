// "push": the welcome picture of a first launch, shown for a moment before the main scene.
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "shell/PushSceneManager.h"

namespace scenes {

void buildPush(engine::World& world) {
    backdropCanvas(world, "Sprites/Push/bg");
    world.createObject("PushSceneManager").addComponent<PushSceneManager>();
}

}  // namespace scenes
