#pragma once
// The farewell to a pet that leaves (its last death, or Start Over), a scene of its own. The home is
// emptied (the pet, its pellets, the dirt and the interface go), quiet music of its own takes over
// from the chosen track, and no banner or ad shows. After a pause the farewell card comes up with the
// pet's name and the days the player had with it; then its music fades and the new pet may come.
//
//   Begin()  the home emptied and quiet (the die dialog opens on this)
//   Play()   pause, the card, the music fading, then the caller's `done` (the reset)
//   End()    back to the living home, when the pet stays after all (a restored save)
//
// The ads and the banner held back by a farewell come back with the next main scene, that is with
// the new pet (or with End()).
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

namespace engine {
class World;
}

class Farewell : public engine::Component {
public:
    // The setting that keeps the farewell (true by default); false goes straight from the goodbye,
    // or from the one Start Over question, to the reset, with the music and the ads as they were.
    static constexpr const char* SETTING = "farewell.scene";
    static bool Enabled(const engine::World& world);

    static constexpr const char* MUSIC = "bgm_farewell";
    static constexpr float PAUSE_SEC = 3.0f;      // the emptied home, before the card
    static constexpr float CARD_FADE_SEC = 1.5f;  // the card fades in
    static constexpr float CARD_SEC = 5.0f;       // the card at rest, with the name and the days
    static constexpr float MUSIC_OUT_SEC = 1.0f;  // the music fades before the new pet comes
    // From Play() to its end.
    static constexpr float SECONDS = PAUSE_SEC + CARD_FADE_SEC + CARD_SEC + MUSIC_OUT_SEC;

    enum class Phase { Off, Quiet, Pause, Card, Leaving };
    static const char* phaseName(Phase phase);

    void start() override;

    // Empties the home, holds every ad placement, takes the banner and the widgets down and starts
    // the farewell's music (when a music track is chosen). Again while it is under way: nothing.
    void Begin();
    // Begin() if need be, then the pause, the card for `name` after `days` days together, and the
    // music fading; then `done`, once.
    void Play(std::string name, int dayCount, std::function<void()> done);
    // Back to the living home: the card goes, and the chosen track, the banner and the ads return.
    void End();
    Phase phase() const { return phase_; }

    // Set up in the scene.
    engine::Handle<engine::Object> card;  // the farewell picture with its texts (inactive until its turn)
    engine::Handle<engine::CanvasGroup> cardGroup;
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> days;
    engine::Handle<engine::Text> body;

private:
    engine::Routine play(std::string name, int dayCount, std::function<void()> done);
    void emptyHome();

    Phase phase_ = Phase::Off;
    engine::RoutineHandle playing_;
};
