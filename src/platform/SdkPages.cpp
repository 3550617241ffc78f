#include "platform/SdkPages.h"

#include <filesystem>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Services.h"
#include "engine/World.h"
#ifdef __EMSCRIPTEN__
#include "platform/WebPage.h"
#endif

namespace platform {

namespace fs = std::filesystem;

void SdkPages::open(const std::string& file) const {
    engine::World* world = context_.world;
    if (!world) return;
    std::error_code ec;
    fs::path page = fs::absolute(world->resources().root() / "Pages" / file, ec);
    if (ec || !fs::is_regular_file(page, ec)) {
        engine::Log::error("publisher SDK stand-in: the page " +
                           (world->resources().root() / "Pages" / file).string() + " is missing");
        return;
    }
#ifdef __EMSCRIPTEN__
    // A page cannot open the files packed into it: the same pages are served beside the game
    // (build-web/pages/).
    world->browser().open(platform::web::pageAddress("pages/" + file));
#else
    world->browser().open("file://" + page.string());
#endif
}

}  // namespace platform
