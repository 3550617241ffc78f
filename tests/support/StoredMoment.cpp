/*
 * Writes moments into the prefs as date text, measured from the world's own clock and not the
 * system's.
 */
#include "support/StoredMoment.h"

#include <chrono>
#include <cmath>
#include <cstdint>

#include "engine/BinaryDate.h"
#include "engine/Clock.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "support/GameFixture.h"

std::string momentAgo(const engine::Clock& clock, double secondsAgo) {
    // Rounded to the nearest microsecond, not cut off; -2 gives a moment two seconds ahead.
    auto at = clock.now() - std::chrono::microseconds(static_cast<int64_t>(std::llround(secondsAgo * 1e6)));
    return engine::binaryDateText(clock, at);
}

void storeMomentAgo(engine::World& world, const char* key, double secondsAgo) {
    world.prefs().setString(key, momentAgo(world.clock(), secondsAgo));
}

void storeMomentAgo(GameFixture& game, const char* key, double secondsAgo) {
    storeMomentAgo(game.world(), key, secondsAgo);
}
