/*
 * Keeps one reference moment per world and answers day questions from it and from stored dates.
 * Creating the manager starts a polling routine that sends batches of web requests; the first
 * usable Date header replaces the device clock's moment and sets the flag that ends the polling.
 * The static methods share this state, so they need a running world but no manager object.
 */
#include "online/WTToolTimeManager.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <memory>

#include "base/HttpDate.h"
#include "base/TextScan.h"
#include "engine/CheckedCast.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "online/Define.h"
#include "shell/CallActivity.h"
#include "shell/GameLog.h"
#include "shell/KelPrefs.h"

namespace {

using namespace std::chrono;
using base::scanChar;
using base::scanNumber;

engine::LocalTime localNow() {
    const engine::Clock& clock = engine::World::running("WTToolTimeManager's clock").clock();
    return engine::toLocalWallClock(clock, clock.now());
}

// The class-level reference state: it lives as long as the run of the game (the world), as the
// publisher's features expect; a world of its own gets its own.
struct ClassState {
    bool initialised = false;
    // True once datetimeStart is trusted, either through the debug switch or through a server's
    // answer.
    bool hasDetectDateTime = false;
    // Records that the debug switch has been read, so that it is read once per world.
    bool hasDetectDateTimeState = false;
    engine::LocalTime datetimeStart{};
};

// The first use fills in the device clock, so static calls made before a manager exists still find
// a reference moment.
ClassState& classState() {
    ClassState& state = engine::World::running("WTToolTimeManager's class state").perWorld<ClassState>();
    if (!state.initialised) {
        state.datetimeStart = localNow();
        state.initialised = true;
    }
    return state;
}

engine::Prefs& prefs() {
    return engine::World::running("WTToolTimeManager's store").prefs();
}

double realSecondsSinceStart() {
    return engine::World::running("WTToolTimeManager's real time").time().realtimeSinceStartup;
}

engine::LocalTime plusSeconds(engine::LocalTime t, double s) {
    return t + engine::microsecondsFrom(s);
}

// An empty string counts as blank, since the loop finds nothing to object to.
bool blank(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isspace(c)) return false;
    return true;
}

}  // namespace

// The first call copies the debug switch into the flag, and later calls return the flag as it
// stands. requestTime calls this before it sets the flag itself; otherwise a later first call
// could overwrite a server's answer with false.
bool WTToolTimeManager::hasDetectDateTime() {
    ClassState& s = classState();
    if (!s.hasDetectDateTimeState) {
        s.hasDetectDateTime = DAVAVUD::CallActivity::DebugMenu();
        s.hasDetectDateTimeState = true;
    }
    return s.hasDetectDateTime;
}

engine::LocalTime WTToolTimeManager::datetimeStart() {
    return classState().datetimeStart;
}

// `dt` is filled in even when the answer is false, so the caller has to check the result before
// relying on it.
bool WTToolTimeManager::TryGetTimeNow(engine::LocalTime& dt) {
    dt = plusSeconds(classState().datetimeStart, realSecondsSinceStart());
    return hasDetectDateTime();
}

// Calendar dates are compared, not spans of 24 hours: with a reference date of 2024/01/05, a
// `dayTime` of 2024/01/03 23:00 gives 2, so `valueDay` 2 passes and 3 does not. A `dayTime` after
// the reference date gives a negative count. Without a trusted time the answer is false whatever
// the dates.
bool WTToolTimeManager::GetDateTimeDay(engine::LocalTime dayTime, int valueDay) {
    if (!hasDetectDateTime()) {
        engine::Log::debug("未获取到网络时间");
        return false;
    }
    LocalDate day = floor<days>(dayTime);
    int64_t between = (floor<days>(classState().datetimeStart) - day).count();
    engine::Log::debug(shortDateText(day) + ":相差天数：" + std::to_string(between));
    return between >= valueDay;
}

// With nothing stored this answers today by the device clock; a stored text that does not parse
// gives the minimum date instead.
WTToolTimeManager::LocalDate WTToolTimeManager::GetDay() {
    engine::Prefs& store = prefs();
    std::string text = store.hasKey(UPDATE_TIME_KEY) ? store.getString(UPDATE_TIME_KEY)
                                                     : shortDateText(floor<days>(localNow()));
    engine::Log::debug(text);
    if (auto day = parseShortDate(text)) {
        engine::Log::debug(shortDateText(*day));
        return *day;
    }
    return minDate();
}

void WTToolTimeManager::SetDay(LocalDate day) {
    prefs().setString(UPDATE_TIME_KEY, shortDateText(day));
}

bool WTToolTimeManager::GetDayState() {
    LocalDate today = floor<days>(localNow());
    // The test for empty text must come first: GetDay answers today when nothing is stored, so the
    // very first call would otherwise count as already marked.
    if (!prefs().getString(UPDATE_TIME_KEY).empty() && GetDay() == today) return true;
    SetDay(today);
    return false;
}

engine::LocalTime WTToolTimeManager::DayTime(const std::string& prefsName, const std::string& prefsValue) {
    if (blank(prefsValue)) {
        std::string text = KelPrefs::GetStr(prefsName, "");
        // A stored text is a short date, optionally with a time of day ("2024/01/05 13:04:05").
        std::string_view view(text);
        // Without a space this is npos, and substr then takes the whole text as the date.
        size_t space = view.find(' ');
        auto day = parseShortDate(view.substr(0, space));
        if (!day) return engine::LocalTime(minDate());
        engine::LocalTime at(*day);
        if (space != std::string_view::npos) {
            size_t pos = space + 1;
            auto h = scanNumber(view, pos, 1, 2);
            bool ok = h && scanChar(view, pos, ':');
            auto m = ok ? scanNumber(view, pos, 1, 2) : std::nullopt;
            // Seconds may be left out: "13:04" keeps this 0, while anything after the minutes that
            // is not a colon and a number empties it and fails the check below.
            std::optional<int> sec = 0;
            if (m && pos < view.size())
                sec = scanChar(view, pos, ':') ? scanNumber(view, pos, 1, 2) : std::nullopt;
            // `m` is tested first because it has a value only when the hour was read too, which
            // makes reading *h valid. Text left over after the time is refused.
            if (!m || !sec || pos != view.size() || *h > 23 || *m > 59 || *sec > 59)
                return engine::LocalTime(minDate());
            at += hours(*h) + minutes(*m) + seconds(*sec);
        }
        return at;
    }
    // The value is stored unparsed, and the answer is the reference moment rather than the date in
    // the value.
    KelPrefs::SetStr(prefsName, prefsValue);
    return classState().datetimeStart;
}

// The zero padding keeps the text in a form parseShortDate reads back; the minimum date becomes
// "0001/01/01".
std::string WTToolTimeManager::shortDateText(LocalDate day) {
    year_month_day ymd(day);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

// Month and day may be unpadded, so "2024/1/5" is accepted. The whole text must be used up, which
// is why DayTime cuts off the time of day first.
std::optional<WTToolTimeManager::LocalDate> WTToolTimeManager::parseShortDate(std::string_view text) {
    size_t pos = 0;
    auto y = scanNumber(text, pos, 1, 4);
    if (!y || !scanChar(text, pos, '/')) return std::nullopt;
    auto m = scanNumber(text, pos, 1, 2);
    if (!m || !scanChar(text, pos, '/')) return std::nullopt;
    auto d = scanNumber(text, pos, 1, 2);
    if (!d || pos != text.size()) return std::nullopt;
    year_month_day ymd{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    // ok() refuses days the calendar lacks, such as 2024/02/30, and year 0 is refused so that no
    // result lies before minDate().
    if (*y < 1 || !ymd.ok()) return std::nullopt;
    return LocalDate(ymd);
}

std::optional<engine::Instant> WTToolTimeManager::parseHttpDate(std::string_view text) {
    auto at = base::HttpDate::parse(text);
    if (!at) return std::nullopt;
    return engine::Instant(*at);
}

void WTToolTimeManager::awake() {
    GetDateTimeFromNet();
}

void WTToolTimeManager::GetDateTimeFromNet() {
    // The moment the app started, by the device clock.
    classState().datetimeStart = plusSeconds(localNow(), -world().time().time);
    startRoutine(poll());
}

// The flag is tested before the first batch, so with the debug switch on no request is sent. The
// requests are not awaited, so a slow source does not hold up the loop, which goes on until some
// source has answered.
engine::Routine WTToolTimeManager::poll() {
    GameLog::Log("开始查时间");
    while (!hasDetectDateTime()) {
        // All sources at once; the first to answer wins.
        for (const std::string& url : Define::get().TIME_SOURCE_URLS) startRoutine(requestTime(url));
        co_await engine::seconds(POLL_INTERVAL);
    }
}

// The address is taken by value because the routine outlives the call that started it and still
// logs the address after waiting.
engine::Routine WTToolTimeManager::requestTime(std::string url) {
    auto reply = std::make_shared<engine::HttpResponse>();
    // The request is a named local: g++ 12 destroys temporaries inside a co_await expression twice.
    engine::HttpRequest request{url, DATE_DETECT_TIMEOUT};
    request.keepBody = false;  // any page will do, however large: only its Date header is read
    co_await engine::httpGet(world().http(), request, reply);
    if (reply->networkError || !reply->ok()) {
        engine::Log::debug(url + ": " +
                           (reply->networkError ? reply->error : "HTTP " + std::to_string(reply->status)));
        co_return;
    }
    // Another source may have answered during the wait. Nothing suspends between this test and
    // setting the flag, so a later reply cannot replace the first one.
    if (hasDetectDateTime()) co_return;
    std::string header = reply->header("date");
    auto at = parseHttpDate(header);
    if (!at) {
        engine::Log::debug(url + ": no usable Date header: " + header);
        co_return;
    }
    ClassState& s = classState();
    // The server's instant is turned into local wall-clock time, so that dates taken from it are
    // the player's own calendar days.
    s.datetimeStart = engine::toLocalWallClock(world().clock(), *at);
    engine::Log::debug("真实时间：" + engine::localTimeText(s.datetimeStart));
    s.hasDetectDateTime = true;
}

void WTToolTimeManager::CallBackTimeOne(float num, std::function<void()> action) {
    startRoutine(callBackLater(num, std::move(action)));
}

// Both parameters are held by value, so the action is still there after the wait. An empty action
// is allowed and does nothing.
engine::Routine WTToolTimeManager::callBackLater(float num, std::function<void()> action) {
    co_await engine::realSeconds(num);
    if (action) action();
}
