/*
 * Turns camera, animation, particle and collider components into the values that drawing and hit
 * tests read. Screen and world points pass through canvas units, so the camera mapping itself
 * never handles the letterbox. Triggers and late updates move an animator's state time; the frame
 * index and image path are computed from that time on request rather than stored. Emitters add
 * particles, then age, move and remove them in the same late update.
 */
#include "engine/render/Render.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/CheckedCast.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/UI.h"

namespace engine {

// The view is the canvas' height of orthographicSize * 2 world units, centred on the camera.
Vec3 Camera::canvasToWorld(Vec2 canvas) const {
    Vec2 size = this->world().canvasSettings().referenceSize;
    float unitsPerWorld = size.y / (2 * orthographicSize);
    Vec3 cam = const_cast<Camera*>(this)->transform().position();
    // Canvas y runs down and world y up, hence the minus. With a canvas 1080 high and
    // orthographicSize 5, a world unit is 108 canvas units, so canvas y 0 lands 5 units above the
    // camera.
    return {cam.x + (canvas.x - size.x / 2) / unitsPerWorld, cam.y - (canvas.y - size.y / 2) / unitsPerWorld,
            0};
}

Vec2 Camera::worldToCanvas(Vec3 world) const {
    Vec2 size = this->world().canvasSettings().referenceSize;
    float unitsPerWorld = size.y / (2 * orthographicSize);
    Vec3 cam = const_cast<Camera*>(this)->transform().position();
    return {size.x / 2 + (world.x - cam.x) * unitsPerWorld, size.y / 2 - (world.y - cam.y) * unitsPerWorld};
}

Vec3 Camera::screenToWorld(Vec2 screen) const {
    return canvasToWorld(ui::viewport(world()).toCanvas(screen));
}

Vec2 Camera::worldToScreen(Vec3 w) const {
    return ui::viewport(world()).toScreen(worldToCanvas(w));
}

// Null when no enabled camera is marked main; with several, the first in findAll's order wins.
Camera* Camera::main(const World& world) {
    for (auto* c : world.findAll<Camera>())
        if (c->isMain && c->enabled()) return c;
    return nullptr;
}

// Firing the current state's name again restarts it and still raises the count, so triggerCount_
// reveals restarts that state() cannot.
void Animator::setTrigger(const std::string& name) {
    state_ = name;
    stateTime_ = 0;
    finished_ = false;
    ++triggerCount_;
}

void Animator::lateUpdate() {
    stateTime_ += world().time().deltaTime;
    // Lets spriteDrawnThisFrame tell whether this frame's delta is already in stateTime_.
    advancedInFrame_ = world().time().frameCount;
    auto it = clips_.find(state_);
    if (it != clips_.end() && !it->second.loop && !finished_ && stateTime_ >= it->second.length) {
        // Set before the message goes out, so the end is reported once per trigger and a trigger
        // fired in response is not overwritten.
        finished_ = true;
        world().sendMessage(object().name(), "OnAnimationFinish", state_);
    }
}

// Clips are merged by name over those already set. The two failure returns come before any change,
// so the old clips and folder stay in use.
bool Animator::useSpriteFrames(const Resources& resources, std::string folder,
                               std::string_view clipsResource) {
    auto text = resources.loadText(clipsResource);
    if (!text) {
        Log::error("animation clips not found: " + std::string(clipsResource));
        return false;
    }
    auto j = engine::parseJson(*text);
    if (j.is_discarded() || !j.contains("animations") || !j["animations"].is_object()) {
        Log::error("animation clips are not valid: " + std::string(clipsResource));
        return false;
    }
    for (auto& [name, c] : j["animations"].items()) {
        Clip clip;
        clip.frames = intMember(c, "frames", 1, 1);
        clip.fps = c.value("fps", 0.0f);
        clip.loop = c.value("loop", true);
        // 12 frames at 8 fps last 1.5 seconds. Without a pace the length is one second, so a
        // one-shot state still finishes.
        clip.length = clip.fps > 0 ? static_cast<float>(clip.frames) / clip.fps : 1.0f;
        clip.loopFrom = intMember(c, "loopFrom", -1);
        clip.loopFps = c.value("loopFps", 0.0f);
        clips_[name] = clip;
    }
    spriteFolder_ = std::move(folder);
    return true;
}

int Animator::frameAt(float t) const {
    int frame = 0;
    auto it = clips_.find(state_);
    if (it != clips_.end() && it->second.fps > 0) {
        const Clip& c = it->second;
        frame = clampedTo<int>(t * c.fps);
        int n = c.frames;
        if (c.loop) {
            frame %= n;
        } else if (c.loopFrom >= 0 && c.loopFrom < n && c.loopFps > 0 && t >= c.length) {
            // Played once: the held pose keeps moving through its last frames.
            int held = clampedTo<int>((t - c.length) * c.loopFps);
            // Counting on from the last frame avoids a jump when the held loop starts. With 6
            // frames at 6 fps, loopFrom 4 and loopFps 2, frame 5 stays until 1.5 s, then 4 shows,
            // then 5 again at 2 s.
            frame = n - 1 + held;
            frame = c.loopFrom + (frame - c.loopFrom) % (n - c.loopFrom);
        } else {
            frame = std::min(frame, n - 1);
        }
    }
    return frame;
}

std::string Animator::spriteDrawnThisFrame() const {
    const Time& t = world().time();
    // Before this frame's late update the pending delta is added; after it, adding it again would
    // look one frame too far ahead.
    return spriteAt(advancedInFrame_ == t.frameCount ? stateTime_ : stateTime_ + t.deltaTime);
}

std::string Animator::currentSprite() const {
    return spriteAt(stateTime_);
}

std::string Animator::spriteAt(float stateTime) const {
    if (spriteFolder_.empty() || state_.empty()) return {};
    int frame = frameAt(stateTime);
    // A variant only adds a folder level for its listed states, as in "folder/variant/state/3".
    bool varied = !variant_.empty() &&
                  std::find(variantStates_.begin(), variantStates_.end(), state_) != variantStates_.end();
    return spriteFolder_ + "/" + (varied ? variant_ + "/" : std::string()) + state_ + "/" +
           std::to_string(frame);
}

float Animator::secondsToNextFrame() const {
    constexpr float kNever = 1e9f;
    if (spriteFolder_.empty() || state_.empty()) return kNever;
    auto it = clips_.find(state_);
    if (it == clips_.end() || it->second.fps <= 0) return kNever;
    const Clip& c = it->second;
    // Time to the next whole multiple of 1 / fps: at 0.3 s and 4 fps the next change is at 0.5 s,
    // so 0.2 s remain.
    auto untilNext = [](float t, float fps) { return (std::floor(t * fps) + 1.0f) / fps - t; };
    if (c.loop) return untilNext(stateTime_, c.fps);
    bool holds = c.loopFrom >= 0 && c.loopFrom < c.frames && c.loopFps > 0;
    if (stateTime_ < c.length) {
        float next = untilNext(stateTime_, c.fps);
        // The last frame of a one-shot clip stays until its end; a held loop then starts.
        if (std::floor(stateTime_ * c.fps) + 1.0f >= static_cast<float>(c.frames))
            return holds ? c.length - stateTime_ + 1.0f / c.loopFps : kNever;
        return next;
    }
    // A held loop of a single frame is a still picture, so nothing is left to wait for.
    if (!holds || c.frames - c.loopFrom < 2) return kNever;
    return untilNext(stateTime_ - c.length, c.loopFps);
}

void Animator::setVariant(std::string variant, std::vector<std::string> states) {
    variant_ = std::move(variant);
    variantStates_ = variant_.empty() ? std::vector<std::string>{} : std::move(states);
}

void ParticleSystem::awake() {
    if (playOnAwake) play();
}

// Restarts the emission clock and fires the burst at once; particles already in flight are kept.
void ParticleSystem::play() {
    emitting_ = true;
    time_ = 0;
    rateAccumulator_ = 0;
    emit(burst);
}

void ParticleSystem::emit(int count) {
    auto& rng = world().random();
    Vec3 origin = transform().position();
    for (int i = 0; i < count; ++i) {
        float angle = rng.range(0.0f, 6.2831853f);
        float speed = rng.range(speedMin, speedMax);
        Particle p;
        p.position = origin;
        // Directions cover the full circle in radians, while rotation below is in degrees.
        // Positions are in world space, so particles do not follow the emitter once released.
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed, 0};
        p.lifetime = rng.range(lifetimeMin, lifetimeMax);
        p.size = rng.range(sizeMin, sizeMax);
        p.rotation = rng.range(0.0f, 360.0f);
        particles_.push_back(p);
    }
}

void ParticleSystem::lateUpdate() {
    float dt = world().time().deltaTime;
    if (emitting_) {
        time_ += dt;
        if (ratePerSecond > 0) {
            rateAccumulator_ += ratePerSecond * dt;
            int n = clampedTo<int>(rateAccumulator_);
            // The fraction carries over, so low rates still emit: at 10 per second and 0.016 s
            // frames, 0.16 accrues per frame and the seventh frame releases one particle, keeping
            // 0.12.
            rateAccumulator_ -= static_cast<float>(n);
            emit(n);
        }
        if (time_ >= duration) {
            if (loop) {
                time_ = 0;
                emit(burst);
            } else {
                // Only emission ends here; isAlive stays true until the last particle is gone.
                emitting_ = false;
            }
        }
    }
    // Runs whether or not the emitter is emitting, and includes particles added above, which
    // therefore age by a full step in their first update.
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

bool Collider2D::overlapPoint(Vec2 p) const {
    Transform& t = const_cast<Collider2D*>(this)->transform();
    Vec3 s = t.lossyScale();
    Vec3 c = t.transformPoint({offset.x, offset.y, 0});
    if (shape == Shape::Circle) {
        // The larger axis scale keeps a circle round: radius 0.5 under scale (2, -3) becomes 1.5.
        // Absolute values let mirrored objects be hit too.
        float r = radius * std::max(std::abs(s.x), std::abs(s.y));
        return (p - c.xy()).length() <= r;
    }
    float hw = size.x * std::abs(s.x) / 2, hh = size.y * std::abs(s.y) / 2;
    // Compared along the world axes, so the object's rotation does not turn the box; points on the
    // edge count as inside.
    return std::abs(p.x - c.x) <= hw && std::abs(p.y - c.y) <= hh;
}

Collider2D* Collider2D::overlapPoint(const World& world, Vec2 point) {
    auto all = world.findAll<Collider2D>();
    // Walking backwards makes the newest collider win, which relies on findAll listing components
    // in creation order.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->enabled() && (*it)->overlapPoint(point)) return *it;
    return nullptr;
}

}  // namespace engine
