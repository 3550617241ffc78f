#pragma once
// Every number the settings file holds, with the values it may take. A number outside them (a
// time-out of 1e20 seconds, a negative window, a fraction of a byte) is refused with one warning and
// the default used (Settings::number); the code that uses a number never sees one it cannot handle.
// The README's settings table lists the same keys, defaults and ranges.
#include <cstdint>
#include <string_view>

namespace engine {

struct NumberSetting {
    const char* key;
    double fallback;   // used when the key is absent or refused
    double min, max;   // both allowed
    bool whole;        // a whole number is wanted (a count of bytes or pixels)
    const char* unit;  // for the warning: "seconds", "bytes", ""
};

namespace number_settings {

// The developer's server: time-out of each request, and the largest reply and picture held.
inline constexpr NumberSetting kServerTimeout{"server.timeoutSeconds", 30, 0.1, 3600, false, "seconds"};
inline constexpr NumberSetting kServerMaxReply{"server.maxReplyBytes", 1048576, 1, 1073741824, true, "bytes"};
inline constexpr NumberSetting kServerMaxPicture{
    "server.maxPictureBytes", 8388608, 1, 1073741824, true, "bytes"};
// The publisher SDK stand-in's ads and toasts.
inline constexpr NumberSetting kAdAutoClose{"ads.autoCloseSeconds", 5, 0, 86400, false, "seconds"};
// Their frequency policy: the first session's quiet minutes, a later one's, the interval.
inline constexpr NumberSetting kAdFirstDelay{"ads.firstDelaySeconds", 300, 0, 86400, false, "seconds"};
inline constexpr NumberSetting kAdSessionDelay{"ads.sessionDelaySeconds", 60, 0, 86400, false, "seconds"};
inline constexpr NumberSetting kAdMinInterval{"ads.minIntervalSeconds", 300, 0, 86400, false, "seconds"};
inline constexpr NumberSetting kToast{"sdk.toastSeconds", 2, 0, 3600, false, "seconds"};
// The player's text size (also on the settings page, kept in the store).
inline constexpr NumberSetting kTextScale{"ui.textScale", 1.0, 1.0, 1.6, false, ""};
// The window: its first size in screen points and the frame limiter's rate.
inline constexpr NumberSetting kWindowWidth{"window.width", 450, 100, 16384, true, "points"};
inline constexpr NumberSetting kWindowHeight{"window.height", 800, 100, 16384, true, "points"};
inline constexpr NumberSetting kWindowFps{"window.fps", 60, 1, 1000, false, "frames per second"};
// The pictures kept on disk between runs ($XDG_CACHE_HOME/hoglet); 0 keeps none.
inline constexpr NumberSetting kCacheMaxBytes{"cache.maxBytes", 33554432, 0, 17179869184.0, true, "bytes"};

inline constexpr NumberSetting kAll[] = {kServerTimeout, kServerMaxReply, kServerMaxPicture, kAdAutoClose,
                                         kAdFirstDelay,  kAdSessionDelay, kAdMinInterval,    kToast,
                                         kTextScale,     kWindowWidth,    kWindowHeight,     kWindowFps,
                                         kCacheMaxBytes};

}  // namespace number_settings

}  // namespace engine
