#pragma once
// What every part of the publisher SDK stand-in shares: the settings it answers from and the world
// its overlays live in (none until the stand-in is attached).
#include "engine/Handle.h"

namespace engine {
class Object;
class Settings;
class World;
}  // namespace engine

namespace platform {

// Sorting orders of the stand-in overlays: above every panel of the game and the shell.
constexpr int kSdkCardsOrder = 3000;
constexpr int kSdkAdOrder = 3100;
constexpr int kSdkDialogOrder = 3200;
constexpr int kSdkToastOrder = 3300;

struct SdkContext {
    const engine::Settings& settings;
    engine::World* world = nullptr;

    // Takes an overlay off the screen (if it is still there) and forgets it.
    void closeOverlay(engine::Handle<engine::Object>& root) const;
    // Ends the app as the phone does: an activity that finishes goes to the background first, so
    // the game's pause hooks run (its reminders are scheduled) before the process ends.
    void exitApp() const;
};

}  // namespace platform
