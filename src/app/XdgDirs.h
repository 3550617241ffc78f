#pragma once
// The desktop's folders: the XDG base directories (config, data, state) and the user
// directories that xdg-user-dirs writes into user-dirs.dirs (pictures).
#include <filesystem>
#include <string>

// $HOME, or empty when it is not set.
std::filesystem::path homeDir();
// A base directory: the variable when it holds an absolute path (relative ones are ignored, as the
// base-directory rules say), else $HOME followed by `fallback` (".config", ".local/share", ...);
// empty for a process with neither (nothing is read from or written to a guessed place then).
std::filesystem::path xdgBaseDir(const char* variable, const char* fallback);
inline std::filesystem::path xdgConfigHome() {
    return xdgBaseDir("XDG_CONFIG_HOME", ".config");
}
inline std::filesystem::path xdgDataHome() {
    return xdgBaseDir("XDG_DATA_HOME", ".local/share");
}
inline std::filesystem::path xdgStateHome() {
    return xdgBaseDir("XDG_STATE_HOME", ".local/state");
}

// One user directory by its name in user-dirs.dirs ("PICTURES" for XDG_PICTURES_DIR), read the way
// xdg-user-dir reads it; empty when the file does not name it (or names the home itself, which
// means the directory is switched off).
std::filesystem::path xdgUserDir(const std::string& name);
// Parses one line of user-dirs.dirs: `XDG_<name>_DIR="$HOME/…"` or `"/absolute"`; empty when the
// line is something else.
std::filesystem::path parseUserDirLine(const std::string& line, const std::string& name,
                                       const std::filesystem::path& home);
