#include "sim/HomeLook.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/World.h"

namespace {

constexpr const char* kFolder = "Sprites/";

HomeLook::Home readHome(const nlohmann::json& j) {
    HomeLook::Home h;
    h.name = j.value("name", "level0");
    h.murk = j.value("murk", "");
    auto in = j.value("inner", std::vector<float>{});
    if (in.size() == 4) h.inner = {in[0], in[1], in[2] - in[0], in[3] - in[1]};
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
    if (j.contains("life")) {
        lifeFrames_ = engine::intMember(j["life"], "frames", 1, 1);
        lifeFps_ = j["life"].value("fps", 0.0f);
    }
}

const HomeLook::Home& HomeLook::homeFor(int level) const {
    if (levels_.empty()) return fallback_;
    if (level < 0) level = 0;
    if (level < static_cast<int>(levels_.size())) return levels_[level];
    if (variants_.empty()) return levels_.back();
    return variants_[(level - levels_.size()) % variants_.size()];
}

void HomeLook::showLevel(int level) {
    level_ = level;
    shown_ = true;
    const Home& h = homeFor(level);
    if (auto* s = still.get())
        s->sprite = kFolder + std::string("Home/") + h.name + "/" + std::to_string(lifeFrame_);
    if (auto* m = murk.get()) m->sprite = h.murk.empty() ? std::string() : kFolder + h.murk;
}

float HomeLook::murkAlpha() const {
    const auto* m = murk.get();
    return m ? m->color.a : 0.0f;
}

void HomeLook::showWater(int quality) {
    float dirty = std::clamp((100.0f - static_cast<float>(quality)) / 100.0f, 0.0f, 1.0f);
    if (auto* m = murk.get()) {
        m->color.a = MURK_MAX * dirty;
        m->visible = m->color.a > 0;
    }
}

void HomeLook::update() {
    auto* s = still.get();
    if (!s || lifeFps_ <= 0 || !shown_) return;
    // The home moves on a frame at most lifeFps times a second. A frame that would be drawn anyway,
    // because the pet's picture changes, takes the home's next frame along when it is due within
    // the next half interval: the two change together, and the resting home is drawn less often.
    lifeTime_ += world().time().deltaTime;
    float interval = 1.0f / lifeFps_;
    std::string petFrame;
    if (auto* a = pet.get()) petFrame = a->currentSprite();
    bool petChanged = petFrame != petFrame_;
    petFrame_ = petFrame;
    if (lifeTime_ < interval * (petChanged ? 0.5f : 1.5f)) return;
    lifeTime_ = 0;
    lifeFrame_ = (lifeFrame_ + 1) % lifeFrames_;
    s->sprite = kFolder + std::string("Home/") + current().name + "/" + std::to_string(lifeFrame_);
}

void HomeLook::playWaterChange() {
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
