#include "device/QuietHours.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/World.h"

namespace {

using namespace std::chrono;

constexpr int64_t kDay = 86400;

bool readClock(std::string_view text, int& minutes) {
    // "H:MM" or "HH:MM", 00:00 to 23:59.
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3) return false;
    int h = 0, m = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == colon) continue;
        if (text[i] < '0' || text[i] > '9') return false;
        (i < colon ? h : m) = (i < colon ? h : m) * 10 + (text[i] - '0');
    }
    if (h > 23 || m > 59) return false;
    minutes = h * 60 + m;
    return true;
}

int64_t wholeSeconds(engine::Instant at) {
    return floor<seconds>(at).time_since_epoch().count();
}
engine::Instant fromSeconds(int64_t s) {
    return engine::Instant(seconds(s));
}

int64_t localSeconds(int64_t utc, const engine::Clock& clock) {
    return utc + clock.utcOffsetSeconds(fromSeconds(utc));
}

int64_t floorMod(int64_t a, int64_t b) {
    return ((a % b) + b) % b;
}

}  // namespace

std::optional<QuietHours> QuietHours::parse(std::string_view text, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<QuietHours> {
        if (error) *error = why;
        return std::nullopt;
    };
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return QuietHours();
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    size_t dash = text.find('-');
    if (dash == std::string_view::npos) return fail("a window such as \"22:00-08:00\", or empty for none");
    QuietHours q;
    if (!readClock(text.substr(0, dash), q.start_) || !readClock(text.substr(dash + 1), q.end_))
        return fail("two times of day from 00:00 to 23:59, as in \"22:00-08:00\"");
    if (q.start_ == q.end_) return fail("a window whose start and end differ");
    q.on_ = true;
    return q;
}

QuietHours QuietHours::inForce(const engine::World& world) {
    std::string error;
    if (world.prefs().hasKey(kKey)) {
        std::string stored = world.prefs().getString(kKey, kDefault);
        if (auto q = parse(stored, &error)) return *q;
        engine::Log::error(std::string("stored ") + kKey + " \"" + stored + "\" is not " + error +
                           "; using the settings file");
    }
    const engine::Settings& settings = world.settings();
    if (settings.has(kKey)) {
        const nlohmann::json* value = settings.find(kKey);
        if (value->is_string()) {
            if (auto q = parse(value->get<std::string>(), &error)) return *q;
        } else {
            error = "a text";
        }
        engine::Log::error(std::string("setting ") + kKey + " must be " + error + "; using \"" + kDefault +
                           "\"");
    }
    return *parse(kDefault);
}

std::string QuietHours::text() const {
    if (!on_) return {};
    auto two = [](int n) { return std::string{char('0' + n / 10), char('0' + n % 10)}; };
    return two(start_ / 60) + ":" + two(start_ % 60) + "-" + two(end_ / 60) + ":" + two(end_ % 60);
}

bool QuietHours::contains(int minuteOfDay) const {
    if (!on_) return false;
    if (start_ < end_) return minuteOfDay >= start_ && minuteOfDay < end_;
    return minuteOfDay >= start_ || minuteOfDay < end_;  // across midnight
}

engine::Instant QuietHours::firstOutside(engine::Instant at, const engine::Clock& clock) const {
    const int64_t utc = wholeSeconds(at);
    const int64_t local = localSeconds(utc, clock);
    const int64_t intoDay = floorMod(local, kDay);
    const int minute = static_cast<int>(intoDay / 60);
    if (!contains(minute)) return at;

    // The end as a local wall time: today's, or tomorrow's when the window started this evening.
    const int64_t midnight = local - intoDay;
    const bool endsTomorrow = start_ > end_ && minute >= start_;
    const int64_t endLocal = midnight + (endsTomorrow ? kDay : 0) + int64_t(end_) * 60;

    // A wall time maps to UTC through the offset in force then, which may differ from the one
    // now when the clocks change during the night: refine the guess until it holds.
    std::vector<int64_t> guesses;
    int64_t guess = endLocal - (local - utc);
    for (int i = 0; i < 3; ++i) {
        guesses.push_back(guess);
        guess = endLocal - clock.utcOffsetSeconds(fromSeconds(guess));
    }
    std::optional<int64_t> best;
    for (int64_t g : guesses)
        if (g > utc && localSeconds(g, clock) == endLocal && (!best || g < *best)) best = g;
    if (!best) {
        // The end falls in the hour skipped when the clocks go forward: the window then ends at
        // the change itself, the first second that is outside it.
        auto outside = [&](int64_t u) {
            return !contains(static_cast<int>(floorMod(localSeconds(u, clock), kDay) / 60));
        };
        int64_t hi = utc + 2 * kDay;
        for (int64_t g : guesses)
            if (g > utc && outside(g)) hi = std::min(hi, g);
        int64_t lo = utc;  // inside
        while (hi - lo > 1) {
            int64_t mid = lo + (hi - lo) / 2;
            (outside(mid) ? hi : lo) = mid;
        }
        best = hi;
    }
    return fromSeconds(*best);
}

std::vector<QuietHours::Reminder> QuietHours::arrange(std::vector<Reminder> reminders, engine::Instant now,
                                                      const engine::Clock& clock) const {
    if (!on_) return reminders;
    std::vector<Reminder> out;
    struct Landing {
        size_t index;        // in `out`
        double originalDue;  // of the reminder whose text it carries
    };
    std::map<int64_t, Landing> movedTo;  // by whole seconds from now
    for (Reminder& r : reminders) {
        if (!std::isfinite(r.seconds)) {
            out.push_back(std::move(r));
            continue;
        }
        const engine::Instant due = now + round<microseconds>(duration<double>(r.seconds));
        const engine::Instant moved = firstOutside(due, clock);
        if (moved == due) {
            out.push_back(std::move(r));
            continue;
        }
        const double originalDue = r.seconds;
        // Whole seconds, rounded up: the service counts whole seconds and the reminder must not
        // ring a moment before the window's end.
        r.seconds = std::ceil(duration<double>(moved - now).count());
        // The margin counts from the original time: moving a reminder does not buy the pet time.
        r.margin -= duration<double>(moved - due).count();
        const int64_t key = static_cast<int64_t>(r.seconds);
        auto it = movedTo.find(key);
        if (it == movedTo.end()) {
            movedTo.emplace(key, Landing{out.size(), originalDue});
            out.push_back(std::move(r));
            continue;
        }
        // The least margin wins; two warnings of the same need (hunger at 10% and at 5%) have the
        // same margin, and then the later one, whose text is the more pressing, is kept.
        Reminder& kept = out[it->second.index];
        const bool tie = std::abs(r.margin - kept.margin) < 1.0;
        if ((!tie && r.margin < kept.margin) || (tie && originalDue > it->second.originalDue)) {
            kept.body = std::move(r.body);
            kept.margin = r.margin;
            it->second.originalDue = originalDue;
        }
    }
    return out;
}
