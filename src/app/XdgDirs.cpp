/*
 * Finds the user's folders from environment variables and the user-dirs.dirs file. xdgUserDir()
 * looks for that file under xdgConfigHome() and hands each line to parseUserDirLine(). An empty
 * path means that no folder was found, so callers must test for it before appending to it.
 */
#include "app/XdgDirs.h"

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

fs::path homeDir() {
    const char* home = std::getenv("HOME");
    // HOME set to an empty string counts as unset.
    return home && *home ? fs::path(home) : fs::path();
}

fs::path xdgBaseDir(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    if (v && *v == '/') return fs::path(v);
    fs::path home = homeDir();
    return home.empty() ? home : home / fallback;
}

fs::path parseUserDirLine(const std::string& line, const std::string& name, const fs::path& home) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') return {};
    const std::string key = "XDG_" + name + "_DIR=";
    if (line.compare(i, key.size(), key) != 0) return {};
    i += key.size();
    // The value is one double-quoted shell word; inside, a backslash escapes the next character.
    if (i >= line.size() || line[i] != '"') return {};
    std::string value;
    bool closed = false;
    for (++i; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            value += line[++i];
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            value += c;
        }
    }
    if (!closed) return {};
    fs::path path;
    // "$HOME" must end there or be followed by a slash, so "$HOMEWORK/x" is not taken for a path
    // under the home.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
        // Leading slashes have to go: appending "/Pictures" to a path would replace the home
        // instead of extending it.
        std::string rest = value.substr(5);
        while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        if (rest.empty()) return {};  // the home itself: the directory is switched off
        path = home / rest;
    } else if (!value.empty() && value.front() == '/') {
        path = value;
    } else {
        return {};
    }
    // Catches the home written out as an absolute path.
    if (path.lexically_normal() == home.lexically_normal()) return {};
    return path;
}

fs::path xdgUserDir(const std::string& name) {
    fs::path config = xdgConfigHome(), home = homeDir(), found;
    if (config.empty() || home.empty()) return found;
    // If the file cannot be opened, the loop reads nothing and the result stays empty.
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    // The last line naming the directory wins, as when the shell sources the file.
    while (std::getline(in, line)) {
        fs::path p = parseUserDirLine(line, name, home);
        if (!p.empty()) found = p;
    }
    return found;
}
