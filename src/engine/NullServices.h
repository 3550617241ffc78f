/*
 * Each class answers its interface with a fixed or remembered value, so calling code can run
 * unchanged without the real service. NullServices owns one object per service through a
 * base-class pointer and its constructor fills them all. What state there is stays inside each
 * object: a voice counter and pause flag, a screen size, a list of addresses, and the device's
 * public fields.
 */
#pragma once
// Stand-in services the World uses for anything its owner did not provide: no network, silent
// audio, a blank screen (720x1280 unless told), no native classes, a browser that only remembers addresses.
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Services.h"
#include "engine/Settings.h"

namespace engine {

class SilentAudio : public AudioBackend {
public:
    std::shared_ptr<AudioClip> load(const std::filesystem::path& file) override;
    // Voice numbers count up from 1, and destroyVoice gives none back for reuse.
    int createVoice() override { return ++nextVoice_; }
    void destroyVoice(int) override {}
    void play(int, const std::shared_ptr<AudioClip>&, bool, float, float) override {}
    void playOneShot(int, const std::shared_ptr<AudioClip>&, float, float) override {}
    void stop(int) override {}
    void setVolume(int, float) override {}
    void setPitch(int, float) override {}
    // False even straight after play, so a caller waiting for a sound to end goes on at once.
    bool isPlaying(int) const override { return false; }
    void setPaused(bool p) override { paused_ = p; }
    bool paused() const override { return paused_; }

private:
    int nextVoice_ = 0;
    bool paused_ = false;
};

// A screen of a fixed size whose capture is a blank (black) frame.
class BlankScreen : public Screen {
public:
    BlankScreen(int w = 720, int h = 1280) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    // Takes effect at the next query or capture; the sizes are stored as given, without a range
    // check.
    void resize(int w, int h) {
        w_ = w;
        h_ = h;
    }
    std::optional<std::vector<unsigned char>> capturePng(const ScreenBox& area) override;

private:
    int w_, h_;
};

class NoNativeBridge : public NativeBridge {
public:
    bool hasClass(const std::string&) const override { return false; }
    bool hasActivity() const override { return false; }
    BridgeValue callStatic(const std::string&, const std::string&, const std::vector<BridgeValue>&) override {
        return {};
    }
    BridgeValue callActivity(const std::string&, const std::vector<BridgeValue>&) override { return {}; }
};

class RecordingBrowser : public Browser {
public:
    void open(const std::string& url) override { opened.push_back(url); }
    // Addresses in the order of the calls, duplicates kept; nothing here empties the list.
    std::vector<std::string> opened;
};

class FixedDevice : public Device {
public:
    FixedDevice();
    SystemLanguage systemLanguage() const override { return language; }
    std::filesystem::path persistentDataPath() const override { return dataPath; }
    std::filesystem::path picturesPath() const override { return pictures; }
    // These three fields are public, so an owner can change what the getters answer after
    // construction.
    SystemLanguage language = SystemLanguage::English;
    std::filesystem::path dataPath;
    std::filesystem::path pictures;
};

// Members are built in the order declared and destroyed in reverse, so a service that comes to
// depend on another must be declared after it.
struct NullServices {
    NullServices();
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Resources> resources;
    std::unique_ptr<Http> http;
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<Input> input;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<NativeBridge> bridge;
    std::unique_ptr<Browser> browser;
    std::unique_ptr<Device> device;
    std::unique_ptr<Settings> settings;
};

}  // namespace engine
