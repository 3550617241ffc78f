#pragma once
// Saves a photo of the screen as a PNG file in the pictures folder's "Tobu" folder and asks the
// phone's media scanner to list it in the gallery.
#include <filesystem>
#include <functional>
#include <string>

#include "engine/Clock.h"
#include "engine/Component.h"

class ScreenShot : public engine::Component {
public:
    static constexpr const char* fileNameNormal = ".png";
    static constexpr const char* kFolderName = "/Tobu";
    static constexpr const char* kScanAction = "android.intent.action.MEDIA_SCANNER_SCAN_FILE";

    // The service of the current world, on its own object "ScreenShot" kept across loads.
    static ScreenShot* Instance();

    // Captures at the end of this frame; `callback` gets the file path, or "" when the photo
    // could not be saved (the error is in the log).
    void Take(std::function<void(const std::string&)> callback);

    // Year, month, day, hour, minute and second of the local time without leading zeros, then
    // ".png" (2024-01-05 08:03:09 -> "202415839.png").
    static std::string fileNameFor(const engine::Clock& clock, engine::Instant at);
    std::filesystem::path folder() const;

private:
    engine::Routine capture(std::function<void(const std::string&)> callback);
};
