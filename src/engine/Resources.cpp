/*
 * Turns resource paths without extension into files below one root folder, and keeps template
 * factories by name. The text, sound, image and font lookups go through find(), which tries
 * extensions in the order given, so a caller's list is also its order of preference. A missing
 * resource comes back as an empty optional, a missing template as a null pointer. No lookup is
 * cached, so a file added later is found by the next call.
 */
#include "engine/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/InstallPaths.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

Resources::Resources(fs::path root) : root_(std::move(root)) {}

fs::path Resources::defaultRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("HOGLET_ASSETS"); env && *env) return fs::path(env);
    // Installed: beside the binary; run from the build tree: the source tree's folder.
    if (auto installed = installedAssetsDir()) return *installed;
    return fs::path(HOGLET_ASSET_DIR);
}

std::optional<fs::path> Resources::find(std::string_view path,
                                        const std::vector<std::string>& extensions) const {
    // Resource paths never climb out of the folder.
    if (path.empty() || path.find("..") != std::string_view::npos || path.front() == '/') return std::nullopt;
    for (const auto& ext : extensions) {
        fs::path candidate = root_ / (std::string(path) + ext);
        std::error_code ec;
        // With `ec` given, a file that cannot be examined counts as absent and the next extension
        // is tried.
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

static std::optional<std::string> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // An empty file still answers an empty string; nullopt is kept for a file that cannot be
    // opened.
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::string> Resources::loadText(std::string_view path) const {
    auto file = find(path, {".txt", ".csv", ".json"});
    if (!file) return std::nullopt;
    return readFile(*file);
}

std::optional<fs::path> Resources::findSound(std::string_view path) const {
    return find(path, {".ogg", ".wav"});
}

std::optional<fs::path> Resources::findImage(std::string_view path) const {
    return find(path, {".png", ".svg"});
}

std::optional<fs::path> Resources::findFont(std::string_view path) const {
    // A .font file holds candidate font file paths, one a line; the first that exists wins.
    // Relative paths are relative to the .font file's folder.
    auto ref = find(path, {".font"});
    // Font files are looked for directly only without a .font file; one that names no existing
    // file answers nullopt.
    if (!ref) return find(path, {".ttf", ".ttc", ".otf"});
    auto text = readFile(*ref);
    if (!text) return std::nullopt;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        fs::path candidate(line);
        if (candidate.is_relative()) candidate = ref->parent_path() / candidate;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

void Resources::registerTemplate(std::string name, TemplateFactory factory) {
    // Registering a name again replaces its factory.
    templates_[std::move(name)] = std::move(factory);
}

bool Resources::hasTemplate(std::string_view name) const {
    return templates_.find(name) != templates_.end();
}

const TemplateFactory* Resources::findTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    // Map entries do not move, so the pointer survives later registrations.
    return it == templates_.end() ? nullptr : &it->second;
}

}  // namespace engine
