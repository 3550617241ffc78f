#pragma once
// Tiny components of effects that remove their own object.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/render/Render.h"

// Destroys its object when a one-shot animation ends ("OnAnimationFinish").
class Animation : public engine::Component {
public:
    void awake() override;
    void OnAnimationFinish();
};

// Destroys its object `destroyWait` seconds after creation.
class AutoDestroy : public engine::Component {
public:
    void awake() override { timer = 0; }
    void update() override;
    float destroyWait = 0.5f;
    float timer = 0;
};

// Destroys its object when told to.
class SelfDestroy : public engine::Component {
public:
    void ExecDestroy();
};

// Destroys its object once the particle system on it has died out.
class Particle : public engine::Component {
public:
    void awake() override;
    void update() override;

private:
    engine::Handle<engine::ParticleSystem> particles;
};

// A camera left over in a layout: removes its object at creation.
class BgCamera : public engine::Component {
public:
    void awake() override;
};
