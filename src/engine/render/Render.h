#pragma once
// The world-space model: an orthographic camera, sprites, an animation controller driven by named
// triggers, particle emitters and 2D colliders with a point test. Data for the SDL backend to draw.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class World;
class Resources;

// Orthographic camera: orthographicSize is half the visible height in world units; the view
// covers the letterboxed canvas area of the screen.
class Camera : public Component {
public:
    float orthographicSize = 5;
    bool isMain = true;
    Color background{0.8f, 0.9f, 0.95f, 1};
    Vec3 screenToWorld(Vec2 screenPixels) const;
    Vec2 worldToScreen(Vec3 world) const;
    // Canvas units <-> world (the same mapping without the letterbox).
    Vec3 canvasToWorld(Vec2 canvas) const;
    Vec2 worldToCanvas(Vec3 world) const;
    static Camera* main(const World& world);
};

class SpriteRenderer : public Component {
public:
    std::string sprite;  // image resource path
    Vec2 size{1, 1};     // world units before the object's scale
    Color color = Color::white();
    int sortingOrder = 0;
    bool visible = true;
};

// Plays named states; the game fires triggers. A state can be given a length and a loop flag;
// a state that does not loop reports its end once, as the message "OnAnimationFinish" to its object.
class Animator : public Component {
public:
    struct Clip {
        float length = 1;
        bool loop = true;
        int frames = 1;  // sprite frames "<spriteFolder>/<state>/<n>"
        float fps = 0;
        // A one-shot clip that holds a living pose: once played, frames loopFrom.. loop at loopFps.
        int loopFrom = -1;
        float loopFps = 0;
    };
    // Frames drawn from image files: "<folder>/<state>/<n>". Reads the clips (frames, fps, loop)
    // from the JSON resource `clipsResource` ({"animations":{name:{frames,fps,loop}}}); a clip's
    // length is frames / fps; "loopFrom" and "loopFps" are read too. False (with an error line) when
    // the resource is missing or bad.
    bool useSpriteFrames(const Resources& resources, std::string folder, std::string_view clipsResource);
    // Draws the listed states from "<folder>/<variant>/<state>/<n>" instead (same clips); the other
    // states keep their own frames. An empty variant goes back to the plain frames.
    void setVariant(std::string variant, std::vector<std::string> states);
    const std::string& variant() const { return variant_; }
    // The image of the current frame, or empty without sprite frames.
    std::string currentSprite() const;
    // Seconds of state time until the frame shown changes (by the clip's own pace, a trigger aside);
    // a very large number when it will not (a one-shot clip holding its last frame, no sprite frames).
    float secondsToNextFrame() const;
    // The image this frame is drawn with: what currentSprite() will answer once this frame's late
    // update has moved the state time on (components deciding earlier in the frame, or in a late
    // update before the animator's, see the picture the player will see).
    std::string spriteDrawnThisFrame() const;
    void setTrigger(const std::string& name);
    const std::string& state() const { return state_; }
    int triggerCount() const { return triggerCount_; }
    void setClip(const std::string& name, Clip clip) { clips_[name] = clip; }
    bool finished() const { return finished_; }
    void lateUpdate() override;

private:
    int frameAt(float stateTime) const;
    std::string spriteAt(float stateTime) const;
    std::string state_;
    float stateTime_ = 0;
    int64_t advancedInFrame_ = -1;  // the frame whose late update last moved the state time on
    int triggerCount_ = 0;
    bool finished_ = false;
    std::map<std::string, Clip> clips_;
    std::string spriteFolder_;
    std::string variant_;
    std::vector<std::string> variantStates_;
};

// A simple emitter: a burst and/or a rate over its duration; particles move, fall and fade.
class ParticleSystem : public Component {
public:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0, lifetime = 1, size = 0.1f, rotation = 0;
    };
    float duration = 0.5f;
    bool loop = false;
    int burst = 12;
    float ratePerSecond = 0;
    float lifetimeMin = 0.3f, lifetimeMax = 0.6f;
    float speedMin = 0.5f, speedMax = 1.5f;
    float sizeMin = 0.08f, sizeMax = 0.16f;
    float gravity = 0;
    Color color = Color::white();
    std::string sprite;  // image resource path of every particle; none: nothing is drawn
    bool playOnAwake = true;

    void awake() override;
    void lateUpdate() override;
    void play();
    void stop() { emitting_ = false; }
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

private:
    void emit(int count);
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float time_ = 0;
    float rateAccumulator_ = 0;
};

class Collider2D : public Component {
public:
    enum class Shape { Circle, Box };
    Shape shape = Shape::Circle;
    float radius = 0.5f;  // before the object's scale
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    bool overlapPoint(Vec2 world) const;
    // The collider at a world point (the most recently created wins), or null.
    static Collider2D* overlapPoint(const World& world, Vec2 point);
};

}  // namespace engine
