#pragma once
// Switching the process's time zone (TZ) for a test, and putting the previous one back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

// Sets TZ (and makes the C library read it again) for the rest of the process.
void setTimeZone(const std::string& zone);

// Restores TZ as it was when it was made (set, or absent) when it goes.
class ScopedTimeZone {
public:
    ScopedTimeZone();                                  // remembers the zone, changes nothing
    explicit ScopedTimeZone(const std::string& zone);  // remembers it, then sets `zone`
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// A test that switches zones as it goes (useZone); the zone before the test is back after it.
class ZoneTestBase : public ::testing::Test {
protected:
    void SetUp() override { saved_.emplace(); }
    void TearDown() override { saved_.reset(); }
    static void useZone(const char* zone) { setTimeZone(zone); }

private:
    std::optional<ScopedTimeZone> saved_;
};
