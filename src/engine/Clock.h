#pragma once
// The wall clock: the current UTC instant and the local zone's UTC offset at any instant.
// The system clock follows the TZ variable and the system's zone rules; the manual clock is
// moved by tests and the script mode but still uses the system's zone rules for offsets.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Instant = std::chrono::sys_time<std::chrono::microseconds>;  // UTC

class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    // Seconds east of UTC in force at `at` in the local zone (e.g. +28800 at UTC+8).
    virtual int64_t utcOffsetSeconds(Instant at) const = 0;
};

// Offset of the process's local zone (TZ honoured) at an instant.
int64_t systemUtcOffsetSeconds(Instant at);

class SystemClock : public Clock {
public:
    Instant now() const override;
    int64_t utcOffsetSeconds(Instant at) const override { return systemUtcOffsetSeconds(at); }
};

class ManualClock : public Clock {
public:
    explicit ManualClock(Instant start);
    Instant now() const override { return now_; }
    int64_t utcOffsetSeconds(Instant at) const override;
    void set(Instant t) { now_ = t; }
    void advance(double seconds);
    // Tests may pin a fixed offset instead of the system's zone rules.
    void setFixedOffset(std::optional<int64_t> offsetSeconds) { fixedOffset_ = offsetSeconds; }

private:
    Instant now_;
    std::optional<int64_t> fixedOffset_;
};

// Parses "2024-01-01T00:00:00Z" or "2024-01-01T08:00:00+08:00" (seconds optional fraction).
std::optional<Instant> parseIso8601(std::string_view text);
// A wall-clock time as "2024-01-01<sep>08:00:00", with ".ffffff" only when there is a fraction.
std::string formatWallClock(std::chrono::local_time<std::chrono::microseconds> local, char separator);
// Local ISO 8601 with offset, e.g. "2024-01-01T08:00:00+08:00".
std::string formatLocalIso8601(const Clock& clock, Instant at);

}  // namespace engine
