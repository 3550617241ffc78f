#pragma once
// Watches the preference store for the main scene: tells the player when their saved pet cannot be
// loaded or saved (a dialog at start, a toast once when a save fails while they play, a toast when
// saving works again), or was found damaged (and where the damaged file was kept); keeps trying to
// open a store that could not be opened and to write what a failed save left; and reloads the scene
// once a late-opened store brought the real pet back, so nothing built from stand-in values stays on
// screen. One lives across scene loads, created by the main scene before its other components read
// the store.
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/Prefs.h"

class SaveStoreWatcher : public engine::Component {
public:
    // Seconds of real time between two attempts to open the store or to write a failed save again.
    static constexpr float RETRY_INTERVAL_SEC = 5.0f;

    static SaveStoreWatcher& Ensure(engine::World& world);

    void awake() override;
    void update() override;

    // The dialog's title and text for a notice shown as a dialog, in the current language.
    static std::pair<std::string, std::string> dialogTexts(const engine::PrefsNotice& notice);
    // The toast's text for a notice shown as a toast (a failed save, saving again).
    static std::string toastText(const engine::PrefsNotice& notice);

private:
    // True while a dialog is open or the game is in a step of its own: a notice waits for the quiet.
    bool busy() const;
    void showDialog(const engine::PrefsNotice& notice);

    uint64_t seenReloads_ = 0;
    float retryTimer_ = 0;
    std::deque<engine::PrefsNotice> pending_;
    // The dialog saying the pet could not be loaded is on screen: it goes by itself once the pet is back.
    bool unavailableShown_ = false;
    bool savedAtStart_ = false;
};
