#pragma once
// How the pet is drawn: its look follows its hunger (content, peckish, hungry, weak: the art's
// moods), its drawn size grows with it but eases off before it would fill the home, and its drawn
// outline stays inside the home's inner area at every size, with the name label just above it.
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
    // Up to this scale the pet is drawn at its own scale; beyond it the drawn size eases towards
    // the largest that fits the home.
    static constexpr float EASE_FROM = 2.0f;
    // The largest drawn outline fills this share of the home's inner area.
    static constexpr float FILL = 0.9f;
    static constexpr float MIN_DRAWN = 0.25f;
    // The drawn pet moves in steps of this many canvas units, as its walk's own few frames a second
    // do: a walking pet is drawn a few times a second rather than at every sliver of a pixel.
    static constexpr float STEP = 4.0f;

    struct Range {
        float x0, x1, y0, y1;  // world units, the centre's allowed span
        engine::Vec2 clamp(engine::Vec2 p) const;
    };

    // The drawn scale for a scale of the simulation, at most `largest`.
    static float drawnScale(float simScale, float largest);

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
