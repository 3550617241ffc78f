/*
 * Holds interstitials back by comparing this session's real seconds with a starting delay and with
 * the last full-screen ad. The constructor loads the earlier runs' record, and beginSession turns
 * its wall-clock moment into session seconds, the only ones holdsBack looks at. shown moves both
 * moments and rewrites the file for the next run.
 */
#include "platform/SdkAdPolicy.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/NumberSettings.h"
#include "engine/Settings.h"
#include "engine/World.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

double unixSeconds(engine::Instant at) {
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

}  // namespace

SdkAdPolicy::SdkAdPolicy(SdkContext& context, fs::path stateFile)
    : context_(context), stateFile_(std::move(stateFile)) {
    load();
}

double SdkAdPolicy::delaySeconds() const {
    const double first = context_.settings.number(engine::number_settings::kAdFirstDelay);
    const double later = context_.settings.number(engine::number_settings::kAdSessionDelay);
    // Delays of 300 and 60 give a later session 60; 30 and 60 give it 30.
    return firstSession() ? first : std::min(first, later);
}

double SdkAdPolicy::intervalSeconds() const {
    return context_.settings.number(engine::number_settings::kAdMinInterval);
}

bool SdkAdPolicy::holdsBack(double now) const {
    // Both read each time, so a setting out of its range is told of at the first ad asked for.
    const double delay = delaySeconds(), interval = intervalSeconds();
    if (now < delay) return true;
    // With an interval of 300 and an ad at 100, a request at 399 is held back and one at 400
    // passes.
    return lastAt_ && now - *lastAt_ < interval;
}

void SdkAdPolicy::beginSession() {
    if (begun_ || !context_.world) return;
    begun_ = true;
    const engine::World& world = *context_.world;
    if (lastWall_) {
        // The earlier session's last ad, so many seconds before this moment of this session. A
        // moment after now (the clock was set back) says nothing about how long ago it was.
        double ago = unixSeconds(world.clock().now()) - *lastWall_;
        // An ad 100 seconds ago, seen at second 2, lands at -98, so an interval of 300 runs until
        // second 202.
        if (ago >= 0) lastAt_ = world.time().realtimeSinceStartup - ago;
    }
    // sessionsBefore_ itself stays as loaded, so firstSession() keeps its answer for the whole run
    // and later saves write the same count.
    save(sessionsBefore_ + 1);
}

void SdkAdPolicy::shown(double now) {
    lastAt_ = now;
    if (context_.world) lastWall_ = unixSeconds(context_.world->clock().now());
    save(sessionsBefore_ + 1);
}

void SdkAdPolicy::load() {
    std::error_code ec;
    if (!fs::exists(stateFile_, ec)) return;
    std::ifstream in(stateFile_);
    json j = engine::parseJson(std::string(std::istreambuf_iterator<char>(in), {}));
    if (j.is_discarded() || !j.is_object()) {
        fs::path aside = stateFile_;
        aside += ".bad";
        // Moved aside because the next save would replace it. The count stays 0, so this run
        // passes for a first session.
        fs::rename(stateFile_, aside, ec);
        engine::Log::warning("publisher SDK stand-in: " + stateFile_.string() + " is unreadable; kept as " +
                             aside.string());
        return;
    }
    if (auto it = j.find("sessions"); it != j.end() && it->is_number_integer())
        sessionsBefore_ = static_cast<int>(std::clamp<int64_t>(it->get<int64_t>(), 0, 1'000'000'000));
    if (auto it = j.find("lastFullScreenAd");
        it != j.end() && it->is_number() && std::isfinite(it->get<double>()))
        lastWall_ = it->get<double>();
}

void SdkAdPolicy::save(int sessions) const {
    json j = {{"sessions", sessions}};
    if (lastWall_) j["lastFullScreenAd"] = *lastWall_;
    std::string error;
    if (!engine::writeFileAtomically(stateFile_, j.dump(1) + "\n", error))
        engine::Log::error("publisher SDK stand-in: cannot write " + stateFile_.string() + ": " + error);
}

}  // namespace platform
