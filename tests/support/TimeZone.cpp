/*
 * Sets, remembers and restores the TZ variable, calling tzset() after each write, since changing
 * the environment alone need not reload the C library's zone.
 */
#include "support/TimeZone.h"

#include <cstdlib>
#include <ctime>

void setTimeZone(const std::string& zone) {
    setenv("TZ", zone.c_str(), 1);
    tzset();
}

ScopedTimeZone::ScopedTimeZone() {
    if (const char* old = std::getenv("TZ")) previous_ = old;
}

ScopedTimeZone::ScopedTimeZone(const std::string& zone) : ScopedTimeZone() {
    setTimeZone(zone);
}

ScopedTimeZone::~ScopedTimeZone() {
    if (previous_)
        setenv("TZ", previous_->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
