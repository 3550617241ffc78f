/*
 * Each component here ends by asking the world to destroy its own object; they differ in the
 * trigger: a message, elapsed time, a direct call, a finished particle system or creation itself.
 */
#include "sim/Effects.h"

#include "engine/World.h"

void Animation::awake() {
    onMessage("OnAnimationFinish", [this](const std::string&) { OnAnimationFinish(); });
}

void Animation::OnAnimationFinish() {
    world().destroy(object());
}

void AutoDestroy::update() {
    timer += world().time().deltaTime;
    if (timer >= destroyWait && !object().destroyPending()) world().destroy(object());
}

void SelfDestroy::ExecDestroy() {
    world().destroy(object());
}

void Particle::awake() {
    particles = engine::handleOf(object().getComponent<engine::ParticleSystem>());
}

void Particle::update() {
    auto* p = particles.get();
    // A missing particle system counts as finished.
    if ((!p || !p->isAlive()) && !object().destroyPending()) world().destroy(object());
}

void BgCamera::awake() {
    world().destroy(object());
}
