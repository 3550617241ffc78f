#pragma once
// The desktop's own services: the browser (xdg-open), the device language, data and pictures folders.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/NullServices.h"
#include "engine/Services.h"

// Opens addresses with xdg-open (never through a shell) and remembers them for the script dump.
class DesktopBrowser : public engine::RecordingBrowser {
public:
    explicit DesktopBrowser(bool launch) : launch_(launch) {}
    void open(const std::string& url) override;

private:
    bool launch_;
};

class AppDevice : public engine::Device {
public:
    AppDevice(engine::SystemLanguage language, std::filesystem::path data, std::filesystem::path pictures)
        : language_(language), data_(std::move(data)), pictures_(std::move(pictures)) {}
    engine::SystemLanguage systemLanguage() const override { return language_; }
    std::filesystem::path persistentDataPath() const override { return data_; }
    std::filesystem::path picturesPath() const override { return pictures_; }

private:
    engine::SystemLanguage language_;
    std::filesystem::path data_;
    std::filesystem::path pictures_;
};

// The language the desktop is set to: LC_ALL, LC_MESSAGES, LANG (first non-empty).
std::string desktopLocale();
// The user's pictures folder: XDG_PICTURES_DIR from user-dirs.dirs, else ~/Pictures.
std::filesystem::path desktopPicturesDir();
