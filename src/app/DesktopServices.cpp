#include "app/DesktopServices.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "app/XdgDirs.h"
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
    std::filesystem::path dir = xdgUserDir("PICTURES");
    if (!dir.empty()) return dir;
    std::filesystem::path home = homeDir();
    return (home.empty() ? std::filesystem::temp_directory_path() : home) / "Pictures";
}
