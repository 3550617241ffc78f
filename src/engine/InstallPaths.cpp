#include "engine/InstallPaths.h"

namespace engine {

namespace fs = std::filesystem;

fs::path executablePath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

std::optional<fs::path> installedAssetsDir() {
    fs::path exe = executablePath();
    if (exe.empty()) return std::nullopt;
    // HOGLET_ASSETS_FROM_BINARY is the install layout's path from the binary's folder to the assets
    // (e.g. "../share/hoglet"), set by the build from the install folders.
    fs::path dir = (exe.parent_path() / HOGLET_ASSETS_FROM_BINARY).lexically_normal();
    std::error_code ec;
    // The string master is the one file every run reads: its presence tells a real asset folder.
    if (fs::is_regular_file(dir / "Master" / "StringMaster.csv", ec)) return dir;
    return std::nullopt;
}

}  // namespace engine
