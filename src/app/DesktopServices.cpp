#include "app/DesktopServices.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "engine/Log.h"

extern char** environ;

void DesktopBrowser::open(const std::string& url) {
    RecordingBrowser::open(url);
    engine::Log::debug("open in browser: " + url);
    if (!launch_) return;
    // Only web and local page addresses; an argument vector, no shell, so the address cannot turn
    // into a command.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0 && url.rfind("file://", 0) != 0) {
        engine::Log::warning("not opening an address that is not http, https or file: " + url);
        return;
    }
    std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
        engine::Log::warning("xdg-open is not available; address: " + url);
        return;
    }
    // Reap it without blocking the frame: xdg-open returns at once after handing over.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
}

std::string desktopLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return {};
}

std::filesystem::path desktopPicturesDir() {
    const char* home = std::getenv("HOME");
    std::filesystem::path homeDir = home && *home ? home : std::filesystem::temp_directory_path();
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path dirs = (cfg && *cfg ? std::filesystem::path(cfg) : homeDir / ".config") / "user-dirs.dirs";
    std::ifstream in(dirs);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = homeDir.string() + v.substr(5);
        if (!v.empty()) return v;
    }
    return homeDir / "Pictures";
}
