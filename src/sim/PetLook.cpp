#include "sim/PetLook.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "sim/FoodManager.h"
#include "sim/HomeLook.h"

namespace {

float clampSpan(float v, float lo, float hi) {
    if (lo > hi) return (lo + hi) / 2;  // the span has closed: the middle
    return std::min(std::max(v, lo), hi);
}

}  // namespace

// The home's inner area in world units, through the main camera (y up in the world).
const engine::Camera* PetLook::camera() const {
    if (!camera_) camera_ = engine::handleOf(engine::Camera::main(world()));
    return camera_.get();
}

PetLook::WorldBox PetLook::toWorld(const engine::Rect& r) const {
    const engine::Camera* cam = camera();
    if (!cam) return {r.x, r.x + r.w, -(r.y + r.h), -r.y};
    engine::Vec3 a = cam->canvasToWorld({r.x, r.y + r.h}), b = cam->canvasToWorld({r.x + r.w, r.y});
    return {a.x, b.x, a.y, b.y};
}

engine::Vec2 PetLook::Range::clamp(engine::Vec2 p) const {
    return {clampSpan(p.x, x0, x1), clampSpan(p.y, y0, y1)};
}

float PetLook::widthShare(float simScale) {
    float t = (simScale - 1.0f) / (OUTGROWN - 1.0f);
    return std::clamp(SHARE_NEW + (SHARE_MAX - SHARE_NEW) * t, SHARE_MIN, SHARE_MAX);
}

void PetLook::awake() {
    readArt();
}

void PetLook::readArt() {
    auto text = world().resources().loadText("Sprites/Pet/pet");
    auto j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::error("pet art description not found or not valid: Sprites/Pet/pet");
        return;
    }
    float box = j.value("viewBox", 256.0f);
    auto o = j.value("outline", std::vector<float>{});
    if (o.size() == 4 && box > 0) {
        outLeft_ = (box / 2 - o[0]) / box * ART_SIZE;
        outRight_ = (o[2] - box / 2) / box * ART_SIZE;
        outUp_ = (box / 2 - o[1]) / box * ART_SIZE;
        outDown_ = (o[3] - box / 2) / box * ART_SIZE;
    }
    auto body = j.value("body", std::vector<float>{});
    if (body.size() == 4 && box > 0 && body[2] > body[0] && body[3] > body[1]) {
        bodyLeft_ = (box / 2 - body[0]) / box * ART_SIZE;
        bodyRight_ = (body[2] - box / 2) / box * ART_SIZE;
        bodyUp_ = (box / 2 - body[1]) / box * ART_SIZE;
        bodyDown_ = (body[3] - box / 2) / box * ART_SIZE;
    }
    if (j.contains("moods") && j["moods"].is_object()) {
        const auto& m = j["moods"];
        for (const auto& name : m.value("order", std::vector<std::string>{}))
            moods_.push_back({name, m.contains("below") ? engine::intMember(m["below"], name, 0) : 0});
        std::sort(moods_.begin(), moods_.end(),
                  [](const Mood& a, const Mood& b) { return a.below > b.below; });
        if (m.contains("animations") && m["animations"].is_object() && !moods_.empty())
            moodStates_ = m["animations"].value(moods_.front().name, std::vector<std::string>{});
    }
}

void PetLook::start() {
    if (auto* m = mouth.get()) mouthLocal_ = m->transform().localPosition;
    if (auto* c = collider.get()) colliderRadius_ = c->radius;
}

std::string PetLook::moodFor(int hunger) const {
    std::string out;
    for (const Mood& m : moods_)  // highest threshold first: the lowest one that applies wins
        if (hunger < m.below) out = m.name;
    return out;
}

float PetLook::simScale() const {
    return std::abs(transform().localScale.y);
}

float PetLook::largest() const {
    const HomeLook* h = home.get();
    engine::Rect inner = h ? h->current().inner : engine::Rect{40, 196, 460, 612};
    WorldBox b = toWorld(inner);
    float byWidth = (b.x1 - b.x0) * FILL / (2 * std::max(outLeft_, outRight_));
    float byHeight = (b.y1 - b.y0) * FILL / (outUp_ + outDown_);
    return std::max(MIN_DRAWN, std::min(byWidth, byHeight));
}

PetLook::Range PetLook::range() const {
    const HomeLook* h = home.get();
    engine::Rect inner = h ? h->current().inner : engine::Rect{40, 196, 460, 612};
    WorldBox b = toWorld(inner);
    // Either way it faces, the wider side of the outline must fit: turning never pushes it out.
    float side = std::max(outLeft_, outRight_) * drawn_;
    return {b.x0 + side, b.x1 - side, b.y0 + outDown_ * drawn_, b.y1 - outUp_ * drawn_};
}

engine::Rect PetLook::boxOnCanvas(float leftSide, float rightSide, float up, float down) const {
    const engine::Object* d = drawing.get();
    engine::Vec3 c = d ? d->transform().position() : transform().position();
    bool facingRight = transform().localScale.x < 0;
    float left = (facingRight ? rightSide : leftSide) * drawn_;
    float right = (facingRight ? leftSide : rightSide) * drawn_;
    const engine::Camera* cam = camera();
    if (!cam) return {};
    engine::Vec2 a = cam->worldToCanvas({c.x - left, c.y + up * drawn_, 0});
    engine::Vec2 b = cam->worldToCanvas({c.x + right, c.y - down * drawn_, 0});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

engine::Rect PetLook::outlineOnCanvas() const {
    return boxOnCanvas(outLeft_, outRight_, outUp_, outDown_);
}

engine::Rect PetLook::bodyOnCanvas() const {
    return boxOnCanvas(bodyLeft_, bodyRight_, bodyUp_, bodyDown_);
}

void PetLook::lateUpdate() {
    float s = simScale();
    // The body's share of the home's inner width (never beyond what the home holds).
    const HomeLook* h = home.get();
    engine::Rect inner = h ? h->current().inner : engine::Rect{40, 196, 460, 612};
    WorldBox in = toWorld(inner);
    float wanted = widthShare(s) * (in.x1 - in.x0) / bodyWidth();
    drawn_ = std::clamp(wanted, MIN_DRAWN, std::max(MIN_DRAWN, largest()));
    float ratio = s > 0 ? drawn_ / s : 1.0f;
    engine::Vec3 scale = transform().localScale;

    // The drawing child: drawn size, and shifted back inside the home when the pet stands too
    // near an edge for its size.
    if (auto* d = drawing.get()) {
        engine::Vec3 pos = transform().position();
        PetLook::Range span = range();
        engine::Vec2 inside = span.clamp({pos.x, pos.y});
        if (const engine::Camera* cam = camera()) {
            // Whole steps on the canvas (kept inside the span: the span's own edges are steps too).
            engine::Vec2 c = cam->worldToCanvas({inside.x, inside.y, 0});
            engine::Vec3 snapped =
                cam->canvasToWorld({std::round(c.x / STEP) * STEP, std::round(c.y / STEP) * STEP});
            inside = span.clamp({snapped.x, snapped.y});
        }
        // The drawn pet steps along with its own frames, as a cartoon does: its place follows the
        // simulation when its picture changes (or when it has fallen a few steps behind, or its size
        // or home changed), so a walking pet is drawn at its walk's rate and not at every frame.
        auto* anim = d->getComponent<engine::Animator>();
        std::string frame = anim ? anim->spriteDrawnThisFrame() : std::string();
        float lag = std::max(std::abs(inside.x - drawnAt_.x), std::abs(inside.y - drawnAt_.y));
        // Three steps behind, in world units.
        float unitsPerWorld = 96.0f;
        if (const engine::Camera* cam = camera())
            unitsPerWorld = cam->worldToCanvas({1, 0, 0}).x - cam->worldToCanvas({0, 0, 0}).x;
        float kStepsBehind = 3 * STEP / std::max(1e-3f, unitsPerWorld);
        if (!placed_ || frame != drawnFrame_ || drawn_ != drawnFor_ || lag > kStepsBehind ||
            span.x0 != placedIn_.x0 || span.y0 != placedIn_.y0 || span.x1 != placedIn_.x1 ||
            span.y1 != placedIn_.y1) {
            drawnAt_ = inside;
            drawnFrame_ = frame;
            drawnFor_ = drawn_;
            placedIn_ = span;
            placed_ = true;
        }
        float sx = scale.x != 0 ? scale.x : 1.0f, sy = scale.y != 0 ? scale.y : 1.0f;
        d->transform().localPosition = {(drawnAt_.x - pos.x) / sx, (drawnAt_.y - pos.y) / sy, 0};
        d->transform().localScale = {ratio, ratio, 1};
    }
    // The mouth is where the drawn nose is, so the pet steers its drawn nose onto a pellet; the
    // tap collider is the drawn body.
    if (auto* m = mouth.get())
        m->transform().localPosition = {mouthLocal_.x * ratio, mouthLocal_.y * ratio, mouthLocal_.z};
    if (auto* c = collider.get()) {
        c->radius = colliderRadius_ * ratio;
        if (auto* d = drawing.get())
            c->offset = {d->transform().localPosition.x, d->transform().localPosition.y};
    }

    // The look for its hunger, on the standing animations the art has moods for.
    if (auto* f = food.get(); f && f->shownValue >= 0) {
        std::string m = moodFor(f->shownValue);
        if (m != mood_) {
            mood_ = m;
            if (auto* d = drawing.get())
                if (auto* a = d->getComponent<engine::Animator>())
                    a->setVariant(mood_, mood_.empty() ? std::vector<std::string>{} : moodStates_);
        }
    }

    // The name sits just above the drawn outline, inside the screen.
    if (auto* label = nameLabel.get()) {
        if (auto* r = label->getComponent<engine::UIRect>()) {
            engine::Rect o = outlineOnCanvas();
            engine::Rect lr = r->layoutRect();
            float screenW = lr.w;
            if (auto* parent = label->transform().parent())
                if (auto* pr = parent->object().getComponent<engine::UIRect>()) screenW = pr->layoutRect().w;
            float x = std::clamp(o.x + o.w / 2, lr.w / 2, std::max(lr.w / 2, screenW - lr.w / 2));
            float y = std::max(o.y - 2, lr.h);
            if (std::abs(x - labelPos_.x) > 0.25f || std::abs(y - labelPos_.y) > 0.25f) {
                labelPos_ = {x, y};
                r->setFixed({0, 0}, {x, y}, {lr.w, lr.h}, {0.5f, 1.0f});
            }
        }
    }
}
