#pragma once
// Opening a restore link (`hoglet --restore-link URL`, and the browser game opened at one):
// once the pet's screen is quiet, the game asks whether to continue with the pet from the link and,
// on yes, opens the restore panel with the link's code filled in; the player still presses OK there.
// A link is only ever a suggestion: nothing is restored without both answers.
#include <string>

#include "engine/Component.h"
#include "engine/World.h"

class RestoreLinkOffer : public engine::Component {
public:
    // The code waiting to be offered (empty: none), set once at start.
    struct Pending {
        std::string code;
    };
    static void Offer(engine::World& world, std::string code) {
        world.perWorld<Pending>().code = std::move(code);
    }

    void update() override;
};
