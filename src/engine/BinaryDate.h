#pragma once
// The binary date: the one stored form of a moment in time. A moment is kept as the decimal text of a
// signed 64-bit integer whose bit 63 marks a local time and whose low 62 bits count the moment as a
// UTC instant in 100-nanosecond ticks since 0001-01-01T00:00:00. Saves written by earlier versions
// and transfer codes carry exactly this text, so the layout cannot change.
//
// Elapsed times are differences of local wall-clock times: a daylight-saving jump or a change of zone
// between the two moments is part of the result, and a clock set back gives a negative one.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Clock.h"

namespace engine {

// A local wall-clock reading (no zone attached), as the player's device shows it.
using LocalTime = std::chrono::local_time<std::chrono::microseconds>;

// 100-ns ticks from 0001-01-01T00:00:00 to 1970-01-01T00:00:00.
inline constexpr int64_t kTicksAtUnixEpoch = 621355968000000000;
inline constexpr int64_t kTicksPerSecond = 10000000;
// Last tick of 9999-12-31, the latest wall-clock time a binary date can name.
inline constexpr int64_t kMaxDateTicks = 3155378975999999999;

// The binary date of the UTC instant `utc`, marked local, on a device whose offset at that instant
// is `utcOffsetSeconds` east of UTC. The local reading is limited to years 1..9999.
int64_t toBinaryDate(Instant utc, int64_t utcOffsetSeconds);

// The stored text of `at` on `clock`'s zone: the signed decimal number, no separators.
std::string binaryDateText(const Clock& clock, Instant at);

// A signed 64-bit decimal number: white space around it, then an optional '+' or '-', then digits
// only, without overflow. Anything else is nullopt.
std::optional<int64_t> parseBinaryDateText(std::string_view text);

// The UTC instant a binary date names: its low 62 bits as UTC ticks, where a value within one day
// below 2^62 stands for a moment just before 0001-01-01 UTC (local time after it, east of UTC).
Instant decodeBinaryDate(int64_t binary);

// True when `binary` decodes to a local wall-clock time within years 1..9999 under `clock`'s zone:
// what a binary date written by a device can hold. A number from outside (a transfer code) that
// fails this is not a moment.
bool isValidBinaryDate(const Clock& clock, int64_t binary);

// The local wall-clock reading of `at` under the offset in force at `at`.
LocalTime toLocalWallClock(const Clock& clock, Instant at);

// Seconds from the moment `from` to the clock's now, both read as local wall-clock times.
double elapsedSeconds(const Clock& clock, Instant from);

// A local wall-clock reading for log lines: "2024-01-01 08:00:00", with ".ffffff" when not on a whole
// second.
std::string localTimeText(LocalTime local);

}  // namespace engine
