#pragma once
// Network time for the publisher's day-based features: asks a few web servers for the current time
// (their "Date" header) as soon as it is created and keeps the first answer as its reference moment,
// so that a device clock set by hand does not count. Until a server answers, the day operations fall
// back to the device clock and say so. With the debug menu on, the device clock is trusted at once.
//
// The reference state is class-level, as the publisher's features expect: it lives as long as the run
// of the game (its world), whichever manager asks.
// Dates travel as the short date text "2024/01/05" (year/month/day, zero-padded), the same on every
// device whatever its language.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/BinaryDate.h"
#include "engine/Routine.h"
#include "shell/MonoSingleton.h"

class WTToolTimeManager : public DAVAVUD::MonoSingleton<WTToolTimeManager> {
public:
    using LocalDate = std::chrono::local_days;

    static constexpr double DATE_DETECT_TIMEOUT = 5;  // seconds, each time request
    static constexpr double POLL_INTERVAL = 6;        // game seconds between batches
    static constexpr const char* UPDATE_TIME_KEY = "UPDATETIMEAPK";

    // True once the reference moment comes from a server (or, with the debug menu, from the start).
    static bool hasDetectDateTime();
    // The reference moment plus the real seconds since the app started; false when it rests on the
    // device clock.
    static bool TryGetTimeNow(engine::LocalTime& dt);
    // Whether at least `valueDay` whole days lie between the date of `dayTime` and the reference date.
    static bool GetDateTimeDay(engine::LocalTime dayTime, int valueDay);
    // True if today (device clock) was already marked; otherwise marks it and answers false.
    static bool GetDayState();
    static LocalDate GetDay();
    static void SetDay(LocalDate day);
    // With an empty or blank value: the date stored under `prefsName` (the minimum date if none
    // parses). Otherwise stores the value and answers the reference moment.
    static engine::LocalTime DayTime(const std::string& prefsName, const std::string& prefsValue);
    static engine::LocalTime datetimeStart();

    static std::string shortDateText(LocalDate day);
    static std::optional<LocalDate> parseShortDate(std::string_view text);
    static constexpr LocalDate minDate() { return LocalDate{std::chrono::year{1} / 1 / 1}; }
    // An HTTP "Date" header (RFC 1123, e.g. "Sun, 06 Nov 1994 08:49:37 GMT", or a numeric zone).
    static std::optional<engine::Instant> parseHttpDate(std::string_view text);

    void awake() override;
    void Init() {}
    void StartTime() {}
    // Resets the reference moment from the device clock and starts asking the servers.
    void GetDateTimeFromNet();
    // Calls `action` after `num` seconds of real time (also while the game's time scale is 0).
    void CallBackTimeOne(float num, std::function<void()> action);

private:
    engine::Routine poll();
    engine::Routine requestTime(std::string url);
    engine::Routine callBackLater(float num, std::function<void()> action);
};
