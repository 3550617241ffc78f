#include "ui/ClickSound.h"

#include "audio/BgmManager.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/UI.h"

void ClickSound::start() {
    engine::World* w = &world();
    listener_ = engine::ui::clicked(world()).add([w](engine::Button& button) {
        // The home's tap area is a button the player cannot see: tapping the home is not a press.
        auto* image = button.object().getComponent<engine::Image>();
        if (image && image->color.a <= 0) return;
        PlayGameSe(*w, "click");
    });
}

void ClickSound::onDestroy() {
    if (listener_) engine::ui::clicked(world()).remove(listener_);
}
