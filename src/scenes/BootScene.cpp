// Build index 2, "Boot": the boot decision between the welcome scene and the main scene.
#include "engine/World.h"
#include "scenes/Scenes.h"
#include "shell/FirstSceneManager.h"

namespace scenes {

void buildBoot(engine::World& world) {
    world.createObject("FirstSceneManager").addComponent<FirstSceneManager>();
}

}  // namespace scenes
