/*
 * Finds a page on disk and hands its absolute path, as a file URL, to the world's browser.
 */
#include "platform/SdkPages.h"

#include <filesystem>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Services.h"
#include "engine/World.h"

namespace platform {

namespace fs = std::filesystem;

void SdkPages::open(const std::string& file) const {
    engine::World* world = context_.world;
    if (!world) return;
    std::error_code ec;
    fs::path page = fs::absolute(world->resources().root() / "Pages" / file, ec);
    // The error_code overloads report failure without throwing. An empty name resolves to the
    // folder itself, which is no regular file, so it is logged too.
    if (ec || !fs::is_regular_file(page, ec)) {
        engine::Log::error("publisher SDK stand-in: the page " +
                           (world->resources().root() / "Pages" / file).string() + " is missing");
        return;
    }
    world->browser().open("file://" + page.string());
}

}  // namespace platform
