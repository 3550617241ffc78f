#pragma once
// Quiet nights: a daily window of local time (e.g. 22:00-08:00) in which no reminder should ring.
// A reminder that would fall inside the window is moved to the window's end, and reminders that
// then land on the same second are merged into one carrying the most urgent text, so the player
// wakes to one message instead of a pile. Off (an empty setting), reminders keep their times.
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

    // One reminder about to be scheduled: due `seconds` from now, with its text and how many
    // seconds of margin the pet has left after it is due (less margin = more urgent).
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
    // Whether a local time of day (minutes after midnight) lies inside the window.
    bool contains(int minuteOfDay) const;
    // The first instant at or after `at` outside the window, in the local zone `clock` reports.
    engine::Instant firstOutside(engine::Instant at, const engine::Clock& clock) const;
    // Moves and merges `reminders` as described above; the order of first appearance is kept.
    std::vector<Reminder> arrange(std::vector<Reminder> reminders, engine::Instant now,
                                  const engine::Clock& clock) const;

private:
    bool on_ = false;
    int start_ = 0;  // minutes after local midnight
    int end_ = 0;
};
