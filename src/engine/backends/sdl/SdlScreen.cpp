#include "engine/backends/sdl/SdlScreen.h"

#include <SDL.h>

#include "engine/Log.h"
#include "engine/Png.h"

namespace engine {

SdlScreen::SdlScreen(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
    refreshSize();
}

void SdlScreen::refreshSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
        SDL_GetWindowSize(window_, &w, &h);
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
    invalid_ = true;
}

float SdlScreen::pixelsPerPointX() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w > 0 ? static_cast<float>(width_) / static_cast<float>(w) : 1.0f;
}

float SdlScreen::pixelsPerPointY() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h > 0 ? static_cast<float>(height_) / static_cast<float>(h) : 1.0f;
}

void SdlScreen::drawFrame() {
    present();
    if (!draw_) return;
    Redraw what = invalid_ || framesDrawn_ == 0 ? Redraw::Everything : Redraw::IfChanged;
    invalid_ = false;
    if (!draw_(what)) return;
    ++framesDrawn_;
    pending_ = true;
}

void SdlScreen::present() {
    if (!pending_) return;
    pending_ = false;
    SDL_RenderPresent(renderer_);
}

std::optional<std::vector<unsigned char>> SdlScreen::capturePng(const ScreenBox& area) {
    return capture(true, area);
}

std::optional<std::vector<unsigned char>> SdlScreen::captureWholeScreenPng() {
    return capture(false, {0, 0, width_, height_});
}

std::optional<std::vector<unsigned char>> SdlScreen::capture(bool gameOnly, const ScreenBox& area) {
    const ScreenBox box = clipToScreen(area, width_, height_);
    if (framesDrawn_ == 0 || box.w <= 0 || box.h <= 0) return std::nullopt;
    // A photo holds the game's own frame: the phone's side draws its ads, banner and toasts as
    // native views that a capture of the game does not see. After reading it, the full frame is
    // drawn again for the screen.
    bool redrawn = gameOnly && captureDraw_;
    if (redrawn) {
        captureDraw_();
    } else if (!pending_ && draw_) {
        // After a present the back buffer's content is undefined: put the frame there again to read it.
        draw_(Redraw::Show);
        pending_ = true;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(box.w) * static_cast<size_t>(box.h) * 4);
    const SDL_Rect rect{box.x, box.y, box.w, box.h};
    int failed = SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGBA32, rgba.data(), box.w * 4);
    if (redrawn && draw_) {
        draw_(Redraw::Show);
        pending_ = true;
    }
    if (failed != 0) {
        Log::error(std::string("cannot read the drawn frame: ") + SDL_GetError());
        return std::nullopt;
    }
    // The frame is opaque whatever the renderer left in the alpha bytes.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return encodePng(box.w, box.h, rgba);
}

}  // namespace engine
