#pragma once
// Quiet nights: a daily window of local time (e.g. 22:00-08:00) in which no reminder rings. The
// window holds both its ends: a reminder rings strictly outside it, never at 22:00:00 nor at
// 08:00:00. A reminder that would ring inside is moved out of it:
// - after the window, to its first second outside (08:00:01), when what it warns of happens later
//   than that (the pet still has margin in the morning);
// - before the window, to its last second outside the evening before (21:59:59), when what it warns
//   of (the pet starving, hunger or water reaching their limit) would happen inside the window or
//   right at its end: a warning that comes after the fact is no warning. Only when the player leaves
//   inside the window itself and there is no evening left does such a reminder go after the window.
// Reminders that then land on the same second are merged into one carrying the most urgent text, so
// the player wakes to one message instead of a pile. Off (an empty setting), reminders keep their
// times.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Clock.h"

namespace engine {
class World;
}

class QuietHours {
public:
    static constexpr const char* kKey = "notifications.quietHours";
    static constexpr const char* kDefault = "22:00-08:00";

    // One reminder about to be scheduled: due `seconds` from now (the service rings it after the
    // whole seconds of that), with its text and how many seconds of margin the pet has left after it
    // is due: what it warns of happens `margin` seconds after `seconds` (HUGE_VAL: it warns of
    // nothing that happens at a moment; less margin = more urgent).
    struct Reminder {
        double seconds = 0;
        std::string body;
        double margin = 0;
    };

    QuietHours() = default;  // off

    // "HH:MM-HH:MM" (24-hour local time, start and end differing; the window may cross midnight).
    // An empty text is off. A malformed text answers nullopt and says why in `error`.
    static std::optional<QuietHours> parse(std::string_view text, std::string* error = nullptr);
    // The window in force: the player's choice in the store, else the settings file, else the
    // default. A bad value is logged and the next source used.
    static QuietHours inForce(const engine::World& world);

    bool off() const { return !on_; }
    // "22:00-08:00", or "" when off.
    std::string text() const;
    // Whether the second `at` falls in lies inside the window, both ends included, in the local zone
    // `clock` reports.
    bool contains(engine::Instant at, const engine::Clock& clock) const;
    // `at` itself when it is outside the window, else the first whole second after it outside.
    engine::Instant firstOutside(engine::Instant at, const engine::Clock& clock) const;
    // `at` itself when it is outside the window, else the last whole second before it outside.
    engine::Instant lastOutsideBefore(engine::Instant at, const engine::Clock& clock) const;
    // Moves and merges `reminders` due from `now` as described above; the order of first appearance
    // is kept.
    std::vector<Reminder> arrange(std::vector<Reminder> reminders, engine::Instant now,
                                  const engine::Clock& clock) const;

private:
    // The same on whole UTC seconds.
    bool insideSecond(int64_t utc, const engine::Clock& clock) const;
    std::optional<int64_t> nextOutside(int64_t utc, const engine::Clock& clock) const;
    std::optional<int64_t> previousOutside(int64_t utc, const engine::Clock& clock) const;
    // Every second in [from, to] at which being inside may change: where the wall clock reaches the
    // window's start or the second after its end under each UTC offset in force then, and where the
    // offset itself changes.
    std::vector<int64_t> changes(int64_t from, int64_t to, const engine::Clock& clock) const;

    bool on_ = false;
    int start_ = 0;  // minutes after local midnight
    int end_ = 0;
};
