#include "engine/NullServices.h"

#include "engine/Png.h"

namespace engine {

std::shared_ptr<AudioClip> SilentAudio::load(const std::filesystem::path& file) {
    // With an error_code a failed lookup counts as "not a regular file", so a bad path gives a
    // null clip, not an exception.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->file = file;
    clip->length = 1.0;
    return clip;
}

std::optional<std::vector<unsigned char>> BlankScreen::capturePng(const ScreenBox& area) {
    const ScreenBox box = clipToScreen(area, w_, h_);
    if (box.w <= 0 || box.h <= 0) return std::nullopt;
    std::vector<uint8_t> pixels(static_cast<size_t>(box.w) * static_cast<size_t>(box.h) * 4, 0);
    // Pixels take four bytes; setting indexes 3, 7, 11 and so on to 255 leaves the other three of
    // each at zero.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return encodePng(box.w, box.h, pixels);
}

FixedDevice::FixedDevice() {
    dataPath = std::filesystem::temp_directory_path() / "hoglet-data";
    pictures = std::filesystem::temp_directory_path() / "hoglet-pictures";
}

NullServices::NullServices()
    : prefs(makeMemoryPrefs()),
      clock(std::make_unique<SystemClock>()),
      resources(std::make_unique<Resources>(Resources::defaultRoot())),
      http(std::make_unique<NullHttp>()),
      audio(std::make_unique<SilentAudio>()),
      input(std::make_unique<Input>()),
      screen(std::make_unique<BlankScreen>()),
      bridge(std::make_unique<NoNativeBridge>()),
      browser(std::make_unique<RecordingBrowser>()),
      device(std::make_unique<FixedDevice>()),
      settings(std::make_unique<Settings>()) {}

}  // namespace engine
