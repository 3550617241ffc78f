#pragma once
// The window's screen: its drawable size in pixels, and the frame the game drew last. Each frame is
// drawn into an off-screen target and then copied to the window, so a capture reads exactly the
// frame that was shown (a photo taken after the buttons were hidden shows no buttons).
#include <optional>
#include <vector>

#include "engine/Services.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class SdlScreen : public Screen {
public:
    SdlScreen(SDL_Window* window, SDL_Renderer* renderer);
    ~SdlScreen() override;
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    // The last frame drawn, as PNG bytes; nullopt before the first frame or when reading fails.
    std::optional<std::vector<unsigned char>> capturePng() override;

    // Re-reads the drawable size (after a resize or a move to another display).
    void refreshSize();
    // Window points -> drawable pixels (differs on high-density screens).
    float pixelsPerPointX() const;
    float pixelsPerPointY() const;

    // Starts a frame: the off-screen target of the drawable size becomes the render target.
    bool beginFrame();
    // Shows the frame in the window.
    void present();
    bool hasFrame() const { return framesDrawn_ > 0; }

private:
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* target_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    int width_ = 1, height_ = 1;
    long framesDrawn_ = 0;
};

}  // namespace engine
