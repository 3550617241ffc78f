/*
 * Picks the first scene from a stored mark whose key contains the bundle version, so a new version
 * finds no mark and counts as a first launch.
 */
#include "shell/FirstSceneManager.h"

#include "engine/Prefs.h"
#include "engine/World.h"
#include "shell/AppVersion.h"

std::string FirstSceneManager::bootKey() {
    return std::string(INIT_BOOT_SAVE_KEY) + DAVAVUD::kBundleVersion;
}

void FirstSceneManager::start() {
    std::string key = bootKey();
    engine::Prefs& prefs = world().prefs();
    if (prefs.getInt(key, 0) != 0) {
        world().loadScene("default");
        return;
    }
    // Saved before the scene change, so a welcome scene cut short is not repeated.
    prefs.setInt(key, 1);
    prefs.save();
    world().loadScene("push");
}
