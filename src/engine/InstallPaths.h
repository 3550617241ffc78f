#pragma once
// Where the running program and its installed files are. An installed game keeps its assets in
// <prefix>/share/hoglet beside <prefix>/games/hoglet; the folder is found from the binary's own
// location at run time, so a package unpacked under any prefix works. A binary run from the build
// tree has no such folder and uses the source tree's assets.
#include <filesystem>
#include <optional>

namespace engine {

// The running binary (/proc/self/exe), or empty where it cannot be read.
std::filesystem::path executablePath();
// The installed asset folder relative to the binary, when it exists there.
std::optional<std::filesystem::path> installedAssetsDir();

}  // namespace engine
