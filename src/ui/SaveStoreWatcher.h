#pragma once
// Watches the preference store for the main scene: tells the player when their saved pet cannot be
// loaded or saved, or was found damaged (and where the damaged file was kept), keeps trying to open a
// store that could not be opened, and reloads the scene once a late-opened store brought the real
// pet back, so nothing built from the stand-in values stays on screen. One lives across scene loads,
// created by the main scene before its other components read the store.
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/Prefs.h"

class SaveStoreWatcher : public engine::Component {
public:
    // Seconds of real time between two attempts to open a store that could not be opened.
    static constexpr float RETRY_INTERVAL_SEC = 5.0f;

    static SaveStoreWatcher& Ensure(engine::World& world);

    void awake() override;
    void update() override;

    // The dialog's title and text for a notice, in the current language.
    static std::pair<std::string, std::string> dialogTexts(const engine::PrefsNotice& notice);

private:
    // True while a dialog is open or the game is in a step of its own: a notice waits for the quiet.
    bool busy() const;

    uint64_t seenReloads_ = 0;
    float retryTimer_ = 0;
    std::deque<engine::PrefsNotice> pending_;
};
