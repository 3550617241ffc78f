#pragma once
// How the small things in the home are drawn: pellets big enough to see and in step with the pet's
// drawn size, and dirt spread over the water of whichever home the pet lives in. Their simulated
// positions and scales stay as the managers set them; only the drawing follows the home.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/render/Render.h"

class HomeLook;
class PetLook;

class PelletLook : public engine::Component {
public:
    // The pellet's box at the pet's drawn scale 1 (world units), and never less than MIN_CANVAS canvas
    // units (the art's pellet fills 54/64 of its box: 19 units make it 16 across).
    static constexpr float BOX = 0.2f;
    static constexpr float MIN_CANVAS = 19.0f;
    // How much bigger than a pellet this one is drawn (a treat is a little bigger).
    float sizeFactor = 1.0f;
    void awake() override;
    void lateUpdate() override;

private:
    engine::Handle<engine::SpriteRenderer> sprite_;
    engine::Handle<PetLook> pet_;
    engine::Handle<engine::Camera> camera_;
};

class DirtLook : public engine::Component {
public:
    // The span the water manager scatters dirt over (world units).
    static constexpr float X0 = -3, X1 = 3, Y0 = -4, Y1 = 2;
    void awake() override;
    void lateUpdate() override;

private:
    engine::Handle<engine::Object> look_;  // the child with the sprite
    engine::Handle<HomeLook> home_;
    std::string placedFor_;  // the home it was laid over
};
