#pragma once
// The device services the engine hands to components. Each is a narrow interface; the headless
// backend provides test implementations and the SDL backend the real ones where they differ.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Prefs;
class Clock;
class Resources;
class Http;
class AudioBackend;
class Input;

// A box of whole screen pixels.
struct ScreenBox {
    int x = 0, y = 0, w = 0, h = 0;
};

// The screen: its size in pixels and a capture of the last drawn frame as PNG bytes.
class Screen {
public:
    virtual ~Screen() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The game's own frame, as a photo sees it (without what the phone's side draws over it): the
    // pixels of `area` (cut to the screen).
    virtual std::optional<std::vector<unsigned char>> capturePng(const ScreenBox& area) = 0;
    // Everything on the screen, overlays included (screenshots for tests and tools).
    virtual std::optional<std::vector<unsigned char>> captureWholeScreenPng() {
        return capturePng({0, 0, width(), height()});
    }
};

// `area` cut to a screen of `width` x `height` pixels (empty when it lies outside).
ScreenBox clipToScreen(const ScreenBox& area, int width, int height);

// Opens an address in the user's browser.
class Browser {
public:
    virtual ~Browser() = default;
    virtual void open(const std::string& url) = 0;
};

// A value crossing the bridge to the phone's own classes.
using StringPairs = std::vector<std::pair<std::string, std::string>>;
using BridgeValue = std::variant<std::monostate, bool, int32_t, std::string, StringPairs>;

// The bridge to the phone's own classes: a static method of a named class, or a method of the
// current activity.
class NativeBridge {
public:
    virtual ~NativeBridge() = default;
    virtual bool hasClass(const std::string& className) const = 0;
    virtual bool hasActivity() const = 0;
    virtual BridgeValue callStatic(const std::string& className, const std::string& method,
                                   const std::vector<BridgeValue>& args) = 0;
    virtual BridgeValue callActivity(const std::string& method, const std::vector<BridgeValue>& args) = 0;
};

// The device's system language, as the phone reports it.
enum class SystemLanguage {
    English,
    Japanese,
    Korean,
    ChineseSimplified,
    ChineseTraditional,
    Chinese,
    French,
    German,
    Spanish,
    Other,
    Unknown
};

// From a locale text such as "ja_JP.UTF-8", "zh_TW", "zh-Hans", "ko", "fr_FR".
SystemLanguage systemLanguageFromLocale(const std::string& locale);
const char* systemLanguageName(SystemLanguage language);

class Device {
public:
    virtual ~Device() = default;
    virtual SystemLanguage systemLanguage() const = 0;
    // The app's persistent data folder (the preference store and the stand-ins' state live here).
    virtual std::filesystem::path persistentDataPath() const = 0;
    // The user's pictures folder (photos go below it).
    virtual std::filesystem::path picturesPath() const = 0;
    virtual bool isEditor() const { return false; }
};

}  // namespace engine
