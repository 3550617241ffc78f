#include "engine/backends/sdl/SdlScreen.h"

#include <SDL.h>

#include "engine/Log.h"
#include "engine/Png.h"

namespace engine {

SdlScreen::SdlScreen(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
    refreshSize();
}

SdlScreen::~SdlScreen() {
    if (target_) SDL_DestroyTexture(target_);
}

void SdlScreen::refreshSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
        SDL_GetWindowSize(window_, &w, &h);
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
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

bool SdlScreen::beginFrame() {
    if (!target_ || targetW_ != width_ || targetH_ != height_) {
        if (target_) SDL_DestroyTexture(target_);
        target_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (!target_) {
            Log::error(std::string("cannot create the frame texture: ") + SDL_GetError());
            targetW_ = targetH_ = 0;
            SDL_SetRenderTarget(renderer_, nullptr);
            return false;
        }
        targetW_ = width_;
        targetH_ = height_;
        framesDrawn_ = 0;  // the old frame is gone with its texture
    }
    SDL_SetRenderTarget(renderer_, target_);
    return true;
}

void SdlScreen::present() {
    if (target_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
        ++framesDrawn_;
    }
    SDL_RenderPresent(renderer_);
}

std::optional<std::vector<unsigned char>> SdlScreen::capturePng() {
    if (!target_ || framesDrawn_ == 0) return std::nullopt;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
    std::vector<uint8_t> rgba(static_cast<size_t>(targetW_) * static_cast<size_t>(targetH_) * 4);
    int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), targetW_ * 4);
    SDL_SetRenderTarget(renderer_, previous);
    if (rc != 0) {
        Log::error(std::string("cannot read the drawn frame: ") + SDL_GetError());
        return std::nullopt;
    }
    // The frame is opaque whatever the renderer left in the alpha bytes.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return encodePng(targetW_, targetH_, rgba);
}

}  // namespace engine
