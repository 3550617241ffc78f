#pragma once
// How the pet is drawn: its look follows its hunger (content, peckish, hungry, weak: the art's
// moods), and its drawn size is a share of its home's width that grows with it, from about a fifth for
// a newborn to two fifths when it has outgrown the home (the simulation's scale, divided by the home
// level plus one, decides the share; moving to a bigger, wider home makes it look smaller again). Its
// drawn outline stays inside the home's inner area at every size, with the name label just above it.
// The simulation's own position and scale are left as they are: only the drawing child, the mouth
// point that has to meet a pellet, the tap collider and the walk range follow what is drawn.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

class FoodManager;
class HomeLook;

class PetLook : public engine::Component {
public:
    // The pet art's box is this many world units wide at scale 1.
    static constexpr float ART_SIZE = 1.2f;
    // The share of its home's inner width the pet's body is drawn at: SHARE_NEW at the simulation's
    // scale 1 (a newborn), growing evenly to SHARE_MAX at OUTGROWN (the scale at which it has outgrown
    // its home) and held there; below scale 1 (a clock set back) it keeps shrinking to SHARE_MIN.
    static constexpr float SHARE_NEW = 0.22f;
    static constexpr float SHARE_MAX = 0.40f;
    static constexpr float SHARE_MIN = 0.12f;
    static constexpr float OUTGROWN = 6.5f;
    // The largest drawn outline fills this share of the home's inner area (a guard: the share above
    // keeps well inside it).
    static constexpr float FILL = 0.9f;
    static constexpr float MIN_DRAWN = 0.25f;
    // The drawn pet moves in steps of this many canvas units, as its walk's own frames do: a walking
    // pet is drawn when its picture changes rather than at every sliver of a pixel.
    static constexpr float STEP = 4.0f;

    struct Range {
        float x0, x1, y0, y1;  // world units, the centre's allowed span
        engine::Vec2 clamp(engine::Vec2 p) const;
    };

    // The share of the home's inner width the body is drawn at, for a scale of the simulation.
    static float widthShare(float simScale);

    void awake() override;
    void start() override;
    void lateUpdate() override;

    // The mood for a hunger value (percent), from the art's thresholds: "" (content), "peckish",
    // "hungry", "weak".
    std::string moodFor(int hunger) const;
    const std::string& mood() const { return mood_; }
    float drawn() const { return drawn_; }
    float largest() const;
    // Where the pet's centre may be so that its drawn outline stays inside the home, at the
    // current drawn size (the walk targets and taps use it).
    Range range() const;
    // The drawn outline in canvas units (x, y, w, h; y down).
    engine::Rect outlineOnCanvas() const;
    // The drawn body (the art's "body" box: the pet itself, without marks or shadow) in canvas units.
    engine::Rect bodyOnCanvas() const;

    // Set up in the scene.
    engine::Handle<engine::Object> drawing;    // the child with the sprite and the animator
    engine::Handle<engine::Object> mouth;      // "mouse_pos"
    engine::Handle<engine::Object> nameLabel;  // the name's box on the canvas
    engine::Handle<engine::Collider2D> collider;
    engine::Handle<FoodManager> food;
    engine::Handle<HomeLook> home;

private:
    struct WorldBox {
        float x0, x1, y0, y1;
    };
    WorldBox toWorld(const engine::Rect& canvasRect) const;
    const engine::Camera* camera() const;
    mutable engine::Handle<engine::Camera> camera_;
    void readArt();
    float simScale() const;
    // The outline's extent from the centre in world units at drawn scale 1: left, right (facing
    // left; mirrored when facing right), up, down.
    float outLeft_ = 0.445f, outRight_ = 0.492f, outUp_ = 0.453f, outDown_ = 0.4375f;
    // The same for the body, and its width at drawn scale 1.
    float bodyLeft_ = 0.45f, bodyRight_ = 0.54f, bodyUp_ = 0.35f, bodyDown_ = 0.42f;
    float bodyWidth() const { return bodyLeft_ + bodyRight_; }
    engine::Rect boxOnCanvas(float left, float right, float up, float down) const;
    struct Mood {
        std::string name;
        int below = 0;
    };
    std::vector<Mood> moods_;  // highest threshold first
    std::vector<std::string> moodStates_;
    std::string mood_;
    float drawn_ = 1;
    engine::Vec3 mouthLocal_;
    float colliderRadius_ = 0.48f;
    engine::Vec2 labelPos_{-1, -1};
    // Where the pet is drawn (world), and for which picture, size and span.
    engine::Vec2 drawnAt_;
    std::string drawnFrame_;
    float drawnFor_ = 0;
    Range placedIn_{};
    bool placed_ = false;
};
