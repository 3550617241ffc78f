#pragma once
// Moments as the game stores them (binary date text in the prefs), placed relative to the clock's
// now: how tests say "the water was changed a week ago".
#include <string>

namespace engine {
class Clock;
class World;
}  // namespace engine
class GameFixture;

// The stored text of the moment `secondsAgo` before the clock's now (negative: ahead of it),
// to the microsecond.
std::string momentAgo(const engine::Clock& clock, double secondsAgo);

// Stores `key` in the world's prefs as the moment `secondsAgo` before now.
void storeMomentAgo(engine::World& world, const char* key, double secondsAgo);
void storeMomentAgo(GameFixture& game, const char* key, double secondsAgo);
