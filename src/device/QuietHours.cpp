#include "device/QuietHours.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "engine/CheckedCast.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/World.h"

namespace {

using namespace std::chrono;

constexpr int64_t kDay = 86400;
// The longest delay a reminder may have: far beyond the year of weekly reminders, far below what
// the moment arithmetic could overflow.
constexpr double kMaxDelaySeconds = 100.0 * 366 * kDay;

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

bool QuietHours::insideSecond(int64_t utc, const engine::Clock& clock) const {
    if (!on_) return false;
    const int64_t second = floorMod(localSeconds(utc, clock), kDay);
    const int64_t start = int64_t{start_} * 60, end = int64_t{end_} * 60;  // both inside
    if (start < end) return second >= start && second <= end;
    return second >= start || second <= end;  // across midnight
}

std::vector<int64_t> QuietHours::changes(int64_t from, int64_t to, const engine::Clock& clock) const {
    std::vector<int64_t> out;
    auto offset = [&](int64_t utc) { return clock.utcOffsetSeconds(fromSeconds(utc)); };
    // The offsets in force, and the seconds at which a new one starts (looked for every three hours:
    // no zone changes its clocks twice within that).
    std::vector<int64_t> offsets = {offset(from)};
    constexpr int64_t kStep = 3 * 3600;
    int64_t before = from, beforeOffset = offsets.front();
    while (before < to) {
        const int64_t at = std::min(before + kStep, to);
        const int64_t atOffset = offset(at);
        if (atOffset != beforeOffset) {
            int64_t lo = before, hi = at;  // lo has the old offset, hi another
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                (offset(mid) == beforeOffset ? lo : hi) = mid;
            }
            out.push_back(hi);
            if (std::find(offsets.begin(), offsets.end(), atOffset) == offsets.end())
                offsets.push_back(atOffset);
        }
        before = at;
        beforeOffset = atOffset;
    }
    // The wall-clock edges of the window on every day of the range, under each offset; an edge that
    // falls where that offset is not in force (the hour skipped or repeated) is not one.
    const int64_t edges[2] = {int64_t{start_} * 60, int64_t{end_} * 60 + 1};
    for (int64_t o : offsets) {
        const int64_t firstDay = (from + o) / kDay - 2, lastDay = (to + o) / kDay + 2;
        for (int64_t day = firstDay; day <= lastDay; ++day)
            for (int64_t edge : edges) {
                const int64_t utc = day * kDay + edge - o;
                if (utc >= from && utc <= to && offset(utc) == o) out.push_back(utc);
            }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// A window is shorter than a day of wall time, and a day at most 25 hours when the clocks change:
// the edges around a second inside are always within this reach.
constexpr int64_t kReach = 27 * 3600;

std::optional<int64_t> QuietHours::nextOutside(int64_t utc, const engine::Clock& clock) const {
    if (!insideSecond(utc, clock)) return utc;
    // Being inside changes only at the seconds `changes` lists: the first of them outside is the one.
    for (int64_t at : changes(utc + 1, utc + kReach, clock))
        if (!insideSecond(at, clock)) return at;
    return std::nullopt;
}

std::optional<int64_t> QuietHours::previousOutside(int64_t utc, const engine::Clock& clock) const {
    if (!insideSecond(utc, clock)) return utc;
    // The run of seconds inside that holds `utc` starts at one of the changes; the second before
    // the latest change whose previous second is outside ends the evening.
    const std::vector<int64_t> list = changes(utc - kReach, utc, clock);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!insideSecond(*it - 1, clock)) return *it - 1;
    return std::nullopt;
}

bool QuietHours::contains(engine::Instant at, const engine::Clock& clock) const {
    return insideSecond(wholeSeconds(at), clock);
}

engine::Instant QuietHours::firstOutside(engine::Instant at, const engine::Clock& clock) const {
    const int64_t second = wholeSeconds(at);
    if (!insideSecond(second, clock)) return at;
    auto found = nextOutside(second, clock);
    return found ? fromSeconds(*found) : at;
}

engine::Instant QuietHours::lastOutsideBefore(engine::Instant at, const engine::Clock& clock) const {
    const int64_t second = wholeSeconds(at);
    if (!insideSecond(second, clock)) return at;
    auto found = previousOutside(second, clock);
    return found ? fromSeconds(*found) : at;
}

std::vector<QuietHours::Reminder> QuietHours::arrange(std::vector<Reminder> reminders, engine::Instant now,
                                                      const engine::Clock& clock) const {
    if (!on_) return reminders;
    // Seconds are counted from the start of now's second: the service rings a reminder the whole
    // seconds of its delay after now, inside the second `base + delay`.
    const int64_t base = wholeSeconds(now);
    std::vector<Reminder> out;
    struct Landing {
        size_t index;        // in `out`
        double originalDue;  // of the reminder whose text it carries
    };
    std::map<int64_t, Landing> movedTo;  // by whole seconds from now
    for (Reminder& r : reminders) {
        // A time no service could hold (or none at all) is passed on for the service to refuse.
        const std::optional<int64_t> delay = r.seconds > 0 && r.seconds < kMaxDelaySeconds
                                                 ? engine::truncatedTo<int64_t>(r.seconds)
                                                 : std::nullopt;
        if (!delay || !insideSecond(base + *delay, clock)) {
            out.push_back(std::move(r));
            continue;
        }
        const int64_t ring = base + *delay;
        // What the reminder warns of, in seconds from now (infinite: nothing at a moment).
        const double event = r.seconds + r.margin;
        const std::optional<int64_t> after = nextOutside(ring, clock);
        std::optional<int64_t> moved;
        if (after && static_cast<double>(*after - base) < event) {
            moved = after;
        } else {
            // The morning is too late: the evening before, if it is not over yet (left in its last
            // second, the reminder rings at once).
            const std::optional<int64_t> evening = previousOutside(ring, clock);
            moved = evening && *evening >= base ? evening : after;
        }
        if (!moved) {
            out.push_back(std::move(r));
            continue;
        }
        const double originalDue = r.seconds;
        r.seconds = static_cast<double>(*moved - base);
        // The margin counts to the same moment: moving a reminder does not buy the pet time.
        r.margin = event - r.seconds;
        const int64_t key = *moved - base;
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
