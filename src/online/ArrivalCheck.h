#pragma once
// Checks on values that arrive from the developer's server before the game stores or shows them. A
// modified or hostile server must not plant a name that floods the screen or hides text behind
// control and direction-override characters, a moment that makes the day count absurd, or a notice
// id of megabytes that becomes a preference key.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Clock;
}

namespace online {

inline constexpr size_t kMaxPetNameCharacters = 64;
inline constexpr size_t kMaxNoticeIdBytes = 64;

// Why `name` (UTF-8) cannot be a pet's name, or nullopt when it can: at most 64 characters, well-formed
// UTF-8, no control characters (C0, DEL, C1) and no bidirectional embedding, override or isolate.
std::optional<std::string> petNameProblem(std::string_view name);

// Why a restored adoption moment cannot be taken, or nullopt: it must lie between 2000-01-01 and one
// day after the clock's now (a device a little ahead of this one still sends an honest moment).
std::optional<std::string> adoptionMomentProblem(const engine::Clock& clock, int64_t binaryDate);

// A notice id short enough to be part of a preference key.
bool isShortNoticeId(std::string_view id);

}  // namespace online
