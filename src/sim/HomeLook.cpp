#include "sim/HomeLook.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/UI.h"

namespace {

constexpr const char* kFolder = "Sprites/";

engine::Rect corners(const nlohmann::json& j, engine::Rect fallback) {
    auto v = j.is_array() ? j.get<std::vector<float>>() : std::vector<float>{};
    if (v.size() != 4) return fallback;
    return {v[0], v[1], v[2] - v[0], v[3] - v[1]};
}

HomeLook::Home readHome(const nlohmann::json& j) {
    HomeLook::Home h;
    h.name = j.value("name", "level0");
    h.murk = j.value("murk", "");
    h.inner = corners(j.value("inner", nlohmann::json()), {40, 196, 460, 612});
    if (j.contains("view") && j["view"].is_object()) {
        const auto& v = j["view"];
        float unit = v.value("unit", HomeLook::DEFAULT_UNIT);
        if (unit > 1 && unit < 10000) h.unit = unit;
        auto o = v.value("origin", std::vector<float>{});
        if (o.size() == 2) h.origin = {o[0], o[1]};
    }
    if (j.contains("props") && j["props"].is_array())
        for (const auto& p : j["props"])
            if (p.is_object())
                h.props.push_back({p.value("name", ""), corners(p.value("box", nlohmann::json()), {})});
    if (j.contains("life") && j["life"].is_array())
        for (const auto& p : j["life"]) {
            if (!p.is_object()) continue;
            auto box = p.value("box", std::vector<float>{});
            if (box.size() != 4 || p.value("name", "").empty()) continue;
            h.life.push_back({p.value("name", ""),
                              {box[0], box[1], box[2], box[3]},
                              engine::intMember(p, "frames", 1, 1)});
        }
    return h;
}

}  // namespace

void HomeLook::awake() {
    fallback_ = {"level0", "", {40, 196, 460, 612}};
    auto text = world().resources().loadText("Sprites/Home/homes");
    auto j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (j.is_discarded() || !j.is_object() || !j.contains("levels") || !j["levels"].is_array()) {
        engine::Log::error("home list not found or not valid: Sprites/Home/homes");
        return;
    }
    for (const auto& h : j["levels"]) levels_.push_back(readHome(h));
    if (j.contains("variants") && j["variants"].is_array())
        for (const auto& h : j["variants"]) variants_.push_back(readHome(h));
    if (j.contains("life") && j["life"].is_object()) lifeFps_ = j["life"].value("fps", 0.0f);
}

const HomeLook::Home& HomeLook::homeFor(int level) const {
    if (levels_.empty()) return fallback_;
    if (level < 0) level = 0;
    if (level < static_cast<int>(levels_.size())) return levels_[level];
    if (variants_.empty()) return levels_.back();
    // Counting starts after the last level: with 6 levels and 4 variants, level 6 shows variant 0
    // and level 11 shows variant 1.
    return variants_[(level - levels_.size()) % variants_.size()];
}

void HomeLook::showLevel(int level) {
    level_ = level;
    shown_ = true;
    const Home& h = homeFor(level);
    if (auto* s = still.get()) s->sprite = kFolder + std::string("Home/") + h.name + "/0";
    if (auto* m = murk.get()) m->sprite = h.murk.empty() ? std::string() : kFolder + h.murk;
    frame(h);
    lifeTicks_ = 0;
    lifeTime_ = 0;
    showLife(h);
}

// The main camera frames the pet's world for this home, and the home's full-screen layers follow the
// view so they still fill the screen exactly.
void HomeLook::frame(const Home& h) {
    engine::Camera* cam = engine::Camera::main(world());
    if (!cam) return;
    engine::Vec2 canvas = world().canvasSettings().referenceSize;
    float unit = h.unit > 0 ? h.unit : DEFAULT_UNIT;
    cam->orthographicSize = canvas.y / 2 / unit;
    engine::Transform& ct = cam->transform();
    engine::Vec3 at = ct.position();
    ct.setPosition({(canvas.x / 2 - h.origin.x) / unit, (h.origin.y - canvas.y / 2) / unit, at.z});
    engine::Vec3 centre = ct.position();
    engine::Vec3 mine = transform().position();
    transform().setPosition({centre.x, centre.y, mine.z});
    engine::Vec2 view{canvas.x / unit, canvas.y / unit};
    for (auto* layer : {still.get(), murk.get(), effect.get()})
        if (layer) layer->size = view;
}

// The living pieces: one sprite each, laid over the home's picture in its box.
void HomeLook::showLife(const Home& h) {
    engine::Vec2 canvas = world().canvasSettings().referenceSize;
    float unit = h.unit > 0 ? h.unit : DEFAULT_UNIT;
    while (pieces_.size() < h.life.size()) {
        engine::Object& o = world().createObject("Life", &transform());
        auto& s = o.addComponent<engine::SpriteRenderer>();
        s.sortingOrder = LIFE_ORDER;
        pieces_.push_back(engine::handleOf(&s));
    }
    for (size_t i = 0; i < pieces_.size(); ++i) {
        engine::SpriteRenderer* s = pieces_[i].get();
        if (!s) continue;
        if (i >= h.life.size()) {
            s->visible = false;
            continue;
        }
        const Piece& p = h.life[i];
        s->visible = true;
        s->size = {p.box.w / unit, p.box.h / unit};
        s->object().transform().localPosition = {(p.box.x + p.box.w / 2 - canvas.x / 2) / unit,
                                                 (canvas.y / 2 - p.box.y - p.box.h / 2) / unit, 0};
        s->sprite = kFolder + std::string("Home/") + h.name + "/life/" + p.name + "/" +
                    std::to_string(lifeTicks_ % p.frames);
    }
}

float HomeLook::murkAlpha() const {
    const auto* m = murk.get();
    return m ? m->color.a : 0.0f;
}

void HomeLook::showWater(int quality) {
    // A quality of 75 gives 0.25 and so a murk opacity of 0.2; 100 or more gives 0, which also
    // hides the sprite.
    float dirty = std::clamp((100.0f - static_cast<float>(quality)) / 100.0f, 0.0f, 1.0f);
    if (auto* m = murk.get()) {
        m->color.a = MURK_MAX * dirty;
        m->visible = m->color.a > 0;
    }
}

void HomeLook::update() {
    if (lifeFps_ <= 0 || !shown_) return;
    // The pieces move on lifeFps times a second, in step with the pet: its picture changes in this
    // frame's late update, and a frame where it changes is drawn anyway, so the pieces move on with it
    // when they are due soon (at least EARLIEST of an interval has passed) or wait for it when it
    // changes within half an interval of their due time. The resting home is then drawn about lifeFps
    // times a second whatever the pet does (its poses play at rates that divide lifeFps or that it
    // divides), and the pieces never move on more than 1.5 times as often as their own rate.
    float dt = world().time().deltaTime;
    lifeTime_ += dt;
    float interval = 1.0f / lifeFps_;
    const engine::Animator* a = pet.get();
    float petNext = a ? a->secondsToNextFrame() : 1e9f;
    std::string petFrame = a ? a->spriteDrawnThisFrame() : std::string();
    bool petChangesNow = petFrame != petFrame_;
    petFrame_ = std::move(petFrame);
    // (A thousandth of an interval's slack: a few frames of 1/60 s make the interval.)
    float slack = interval * 1e-3f;
    bool due = lifeTime_ + slack >= interval;
    bool tick = false;
    if (petChangesNow && lifeTime_ + slack >= interval * EARLIEST)
        tick = true;
    else if (due)
        tick = !(petNext - dt <= interval * 0.5f && lifeTime_ < interval * 1.5f);
    if (!tick) return;
    // On time, the next one is due an interval after this one was due; with the pet, an interval on.
    lifeTime_ = petChangesNow ? 0.0f : std::clamp(lifeTime_ - interval, 0.0f, interval * 0.5f);
    ++lifeTicks_;
    const Home& h = current();
    for (size_t i = 0; i < pieces_.size() && i < h.life.size(); ++i)
        if (auto* s = pieces_[i].get())
            s->sprite = kFolder + std::string("Home/") + h.name + "/life/" + h.life[i].name + "/" +
                        std::to_string(lifeTicks_ % h.life[i].frames);
}

void HomeLook::playWaterChange() {
    // A second change restarts the show; otherwise the older run would keep writing to the same
    // sprite and hide it midway through the newer one.
    stopAllRoutines();
    startRoutine(waterChange());
}

engine::Routine HomeLook::waterChange() {
    auto* e = effect.get();
    if (!e) co_return;
    e->visible = true;
    // The jug tips in and pours (four frames), then the fresh water sparkles and fades (three).
    for (int k = 0; k < 4; ++k) {
        e->sprite = std::string(kFolder) + "Water/pour/" + std::to_string(k);
        co_await engine::seconds(0.3);
    }
    for (int k = 0; k < 3; ++k) {
        e->sprite = std::string(kFolder) + "Water/fresh/" + std::to_string(k);
        co_await engine::seconds(0.6);
    }
    e->visible = false;
}
