#include "app/WindowNumbers.h"

#include <string>

#include "engine/CheckedCast.h"
#include "engine/Settings.h"

WindowNumbers windowNumbers(const engine::Settings& settings) {
    namespace ns = engine::number_settings;
    WindowNumbers w;
    // Whole numbers within their ranges (Settings::number refuses anything else): they fit.
    w.width = engine::truncatedTo<int>(settings.number(ns::kWindowWidth)).value_or(450);
    w.height = engine::truncatedTo<int>(settings.number(ns::kWindowHeight)).value_or(800);
    // Below one frame a second the loop would sleep through a quit request for minutes (0.001 slept
    // 1000 s a frame and ignored SIGTERM); above 1000 it would only spin.
    if (settings.has(ns::kWindowFps.key)) w.fps = settings.number(ns::kWindowFps);
    w.cacheMaxBytes = engine::truncatedTo<uint64_t>(settings.number(ns::kCacheMaxBytes)).value_or(0);
    const std::string renderer = settings.choice("window.renderer", {"auto", "gl", "software"}, "auto");
    w.renderer = renderer == "gl"         ? RendererChoice::Gl
                 : renderer == "software" ? RendererChoice::Software
                                          : RendererChoice::Auto;
    return w;
}
