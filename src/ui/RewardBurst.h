#pragma once
// The reward of a rewarded video made visible: when a video has been watched through, a gift
// bursts open in the middle of the screen with a bright jingle, then fades away.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/UI.h"

class RewardBurst : public engine::Component {
public:
    static constexpr float SHOW_SECONDS = 1.8f;
    void start() override;
    void onDestroy() override;
    void show();
    bool showing() const { return showing_; }

    // Set up in the scene: the picture (inactive until shown).
    engine::Handle<engine::Object> picture;

private:
    engine::Routine play();
    int listener_ = 0;
    bool showing_ = false;
};
