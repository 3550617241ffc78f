#pragma once
// The window's screen: its drawable size in pixels, and the frame the game drew last. A frame is
// drawn straight into the window's back buffer and shown (presented) only after the frame's
// end-of-frame work, so a capture then reads exactly the drawn frame (a photo taken after the buttons
// were hidden shows no buttons). A capture after the frame was shown draws it once more to read it.
#include <functional>
#include <optional>
#include <vector>

#include "engine/Services.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

// How much of a frame is drawn.
enum class Redraw {
    IfChanged,   // what changed since the last frame; nothing at all (answered false) when nothing did
    Show,        // what changed, and the whole frame put into the back buffer even when nothing did
    Everything,  // the whole frame from scratch (the window's picture was lost, or its size changed)
};

class SdlScreen : public Screen {
public:
    SdlScreen(SDL_Window* window, SDL_Renderer* renderer);

    int width() const override { return width_; }
    int height() const override { return height_; }
    // The part `area` of the last frame drawn without the overlays, as PNG bytes; nullopt before the
    // first frame, for an empty area or when reading fails.
    std::optional<std::vector<unsigned char>> capturePng(const ScreenBox& area) override;

    // Re-reads the drawable size (after a resize or a move to another display).
    void refreshSize();
    // Window points -> drawable pixels (differs on high-density screens).
    float pixelsPerPointX() const;
    float pixelsPerPointY() const;

    // Draws the game's current state into the back buffer (set by the runner); answers false when
    // it drew nothing because the frame would look as the last one did (only for Redraw::IfChanged).
    void setDrawer(std::function<bool(Redraw)> draw) { draw_ = std::move(draw); }
    // Draws the game's frame without the phone-side overlays, for captures.
    void setCaptureDrawer(std::function<void()> draw) { captureDraw_ = std::move(draw); }
    std::optional<std::vector<unsigned char>> captureWholeScreenPng() override;
    // One frame: shows the previous one if still pending, then draws this one (not yet shown).
    // An unchanged frame is neither drawn nor shown: the window keeps showing the same picture.
    void drawFrame();
    // The window's picture was lost (uncovered, resized): the next frame is drawn whatever it holds.
    void invalidate() { invalid_ = true; }
    // Shows the drawn frame now.
    void present();
    long framesDrawn() const { return framesDrawn_; }

private:
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::function<bool(Redraw)> draw_;
    std::function<void()> captureDraw_;
    std::optional<std::vector<unsigned char>> capture(bool gameOnly, const ScreenBox& area);
    bool invalid_ = true;
    int width_ = 1, height_ = 1;
    long framesDrawn_ = 0;
    bool pending_ = false;  // drawn but not yet shown: the back buffer holds the frame
};

}  // namespace engine
