#pragma once
// Settings the player can change from the game's settings page. Each has a key in the settings file
// and, once the player has chosen, the same key in the preference store, which wins: the file gives
// the starting point, the player's choice is remembered across runs.
#include <string>
#include <string_view>

namespace engine {

class World;

namespace player_settings {

inline constexpr const char* kTextScale = "ui.textScale";          // 1.0 .. 1.6
inline constexpr const char* kHighContrast = "ui.highContrast";    // labels on solid plates
inline constexpr const char* kReducedMotion = "ui.reducedMotion";  // no fades, shakes, scale tweens
inline constexpr const char* kAwayCard = "ui.awayCard";            // the away card after a long absence
inline constexpr double kMinTextScale = 1.0;                       // as number_settings::kTextScale
inline constexpr double kMaxTextScale = 1.6;

// A switch: the store's int (0/1) if set, else the settings file's boolean, else `fallback`.
bool flag(const World& world, std::string_view key, bool fallback);
// The text scale: the player's choice in the store, else the settings file's, else 1.0. A value out
// of range (1.0 to 1.6) or no number is logged once and the next source used.
double textScale(const World& world);

// The player's choices, written to the store (made durable with the store's next save).
void setFlag(World& world, std::string_view key, bool on);
void setTextScale(World& world, double scale);

}  // namespace player_settings
}  // namespace engine
