#pragma once
// Our "editor data": each scene and template is built in code. The build order is fixed by
// GameApp: 0 "Loading", 1 "UI", 2 "Boot", 3 "push", 4 "default".
#include "engine/Math.h"

class AppManager;

namespace engine {
class Object;
class Resources;
class World;
}  // namespace engine

namespace scenes {

constexpr int kLoadingIndex = 0;
constexpr int kUIIndex = 1;
constexpr int kBootIndex = 2;
constexpr int kPushIndex = 3;
constexpr int kMainIndex = 4;

// The size every canvas of the game is laid out in (units), whatever the screen.
constexpr engine::Vec2 kCanvasSize{540, 960};
// No text is drawn smaller than this (canvas units) at 100% text size.
constexpr float kMinTextSize = 14;

// The game's interface art on a new world: its canvas size, the art that stretches as nine-slices
// and the labels' default font.
void setUpCanvas(engine::World& world);

// What the main scene hands to the other subsystems' builders so they can place their objects.
struct MainSceneRefs {
    engine::Object* canvas = nullptr;     // the main screen's "Canvas" object
    engine::Object* menuPanel = nullptr;  // the menu panel (inactive at start)
    engine::Object* buttons = nullptr;    // the on-screen buttons group
    engine::Object* texts = nullptr;      // the status texts group
};

void buildLoading(engine::World& world);
void buildUI(engine::World& world);
void buildBoot(engine::World& world);
void buildPush(engine::World& world);
void buildMain(engine::World& world);

void addShellObjectsToMainScene(engine::World& world, const MainSceneRefs& refs);
void addOnlineObjectsToMainScene(engine::World& world, const MainSceneRefs& refs);
// The farewell's director and its card, handed to the app hub that plays it (FarewellScene.cpp).
void addFarewellToMainScene(engine::World& world, AppManager& app);

void registerShellTemplates(engine::Resources& resources);
void registerMainTemplates(engine::Resources& resources);
void registerOnlineTemplates(engine::Resources& resources);
void registerSettingsTemplates(engine::Resources& resources);
void registerAlbumTemplates(engine::Resources& resources);

}  // namespace scenes
