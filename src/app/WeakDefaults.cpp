// Link-time defaults for the parts each subsystem fills in its own file; a subsystem's definition
// replaces these. Nothing here is reached once every subsystem has landed.
#include "app/ScriptCommands.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "scenes/Scenes.h"

#define HOGLET_WEAK __attribute__((weak))

HOGLET_WEAK void registerSimCommands(ScriptRunner&) {}
HOGLET_WEAK void registerShellCommands(ScriptRunner&) {}
HOGLET_WEAK void registerOnlineCommands(ScriptRunner&) {}
HOGLET_WEAK void registerWindowCommands(ScriptRunner&) {}

namespace scenes {
HOGLET_WEAK void buildLoading(engine::World& world) { world.loadScene("default"); }
HOGLET_WEAK void buildUI(engine::World&) {}
HOGLET_WEAK void buildBoot(engine::World&) {}
HOGLET_WEAK void buildPush(engine::World&) {}
HOGLET_WEAK void buildMain(engine::World&) {}
HOGLET_WEAK void addShellObjectsToMainScene(engine::World&, const MainSceneRefs&) {}
HOGLET_WEAK void addOnlineObjectsToMainScene(engine::World&, const MainSceneRefs&) {}
HOGLET_WEAK void registerShellTemplates(engine::Resources&) {}
HOGLET_WEAK void registerMainTemplates(engine::Resources&) {}
HOGLET_WEAK void registerOnlineTemplates(engine::Resources&) {}
}  // namespace scenes
