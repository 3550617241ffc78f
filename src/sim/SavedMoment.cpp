/*
 * Keeps moments as text under preference keys. Reading goes through readOrStamp, so the first
 * query of a key also creates it and elapsedSeconds then starts near zero.
 */
#include "sim/SavedMoment.h"

#include "engine/BinaryDate.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"

void SavedMoment::stamp(engine::World& world, std::string_view key) {
    engine::Clock& clock = world.clock();
    world.prefs().setString(key, engine::binaryDateText(clock, clock.now()));
}

std::string SavedMoment::readOrStamp(engine::World& world, std::string_view key) {
    std::string text = world.prefs().getString(key);
    // An empty value counts as absent. The text is read back so callers get what the store holds.
    while (text.empty()) {
        stamp(world, key);
        text = world.prefs().getString(key);
    }
    return text;
}

std::optional<double> SavedMoment::elapsedSeconds(engine::World& world, std::string_view key) {
    // Now is taken first, then the stored moment, so a stamp made here reads as about 0.
    engine::Clock& clock = world.clock();
    std::string text = readOrStamp(world, key);
    auto binary = engine::parseBinaryDateText(text);
    // The unreadable text stays in the store, so later calls fail too until the key is stamped
    // again.
    if (!binary) {
        engine::Log::error("stored moment \"" + std::string(key) + "\" is not a binary date: " + text);
        return std::nullopt;
    }
    return engine::elapsedSeconds(clock, engine::decodeBinaryDate(*binary));
}
