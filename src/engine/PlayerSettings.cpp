/*
 * Answers the player's settings from the preference store first, then the settings file, then a
 * default. A bad switch in the file or a bad stored scale is logged once and passed over. The
 * setters write to the store alone, so a choice shows at the next read and outlasts the run once
 * the store is saved.
 */
#include "engine/PlayerSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "engine/CharConv.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/World.h"

namespace engine::player_settings {

namespace {

// The settings are read every frame: a bad value is reported once per run, not once a frame.
struct Reported {
    std::set<std::string> lines;
};
// The line itself is the key, so a different bad value for the same setting is logged again.
void reportOnce(const World& world, const std::string& line, LogLevel level = LogLevel::Error) {
    if (const_cast<World&>(world).perWorld<Reported>().lines.insert(line).second) Log::write(level, line);
}

// The whole text must be one finite number: "1.2x" leaves a character over and is refused.
std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    auto [end, ec] = floatFromChars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

bool flag(const World& world, std::string_view key, bool fallback) {
    const Prefs& prefs = world.prefs();
    // A text under this key still counts as set: getInt then answers the fallback and the settings
    // file isn't asked.
    if (prefs.hasKey(key)) return prefs.getInt(key, fallback ? 1 : 0) != 0;
    const Settings& settings = world.settings();
    if (const nlohmann::json* value = settings.find(key)) {
        if (value->is_boolean()) return value->get<bool>();
        reportOnce(world, "setting " + std::string(key) + " must be true or false; using " +
                              (fallback ? "true" : "false"));
    }
    return fallback;
}

double textScale(const World& world) {
    const Prefs& prefs = world.prefs();
    const NumberSetting& range = number_settings::kTextScale;
    if (prefs.hasKey(kTextScale)) {
        const std::string stored = prefs.getString(kTextScale);
        if (auto v = parseNumber(stored); v && *v >= range.min && *v <= range.max) return *v;
        reportOnce(world,
                   std::string("stored ") + kTextScale + " \"" + stored +
                       "\" is not a number from 1.0 to 1.6; using the settings file",
                   LogLevel::Warning);
    }
    return world.settings().number(range);
}

void setFlag(World& world, std::string_view key, bool on) {
    world.prefs().setInt(key, on ? 1 : 0);
}

void setTextScale(World& world, double scale) {
    // clamp would let NaN through, since every comparison with it is false.
    scale = std::isnan(scale) ? kMinTextScale : std::clamp(scale, kMinTextScale, kMaxTextScale);
    char text[16];
    // Two significant digits: 1.34 is stored as "1.3". Rounding can't leave the range, as both
    // ends are written exactly.
    std::snprintf(text, sizeof text, "%.2g", scale);
    world.prefs().setString(kTextScale, text);
}

}  // namespace engine::player_settings
