#pragma once
// Draws a frame in the window: the engine's scene drawer lists what the world shows, this replays
// the list with SDL2 textures from the image and text caches. Before the list is fingerprinted each
// image and text is fitted to its texture (placed, and snapped to whole pixels where it is copied
// pixel for pixel), so the fingerprint changes only where the drawn pixels can. A frame whose list (and
// textures) are the same as the last one drawn is not drawn again: a hedgehog standing still costs next to
// nothing.
#include <SDL_render.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/SceneDrawer.h"

namespace engine {

class ImageCache;
class TextCache;
class World;

class SdlDrawer {
public:
    SdlDrawer(SDL_Renderer* renderer, ImageCache& images, TextCache& text);
    // One frame into the current render target of `pixelW` x `pixelH` pixels. Answers false, having
    // drawn nothing, when the frame would look exactly like the one drawn before (unless `force`).
    bool draw(const World& world, int pixelW, int pixelH, bool force = false);
    // The game's own frame without the canvases the phone's side draws (ads, banner, toasts): what a
    // screen capture of the game holds. Always draws.
    void drawGameOnly(const World& world, int pixelW, int pixelH);

    // How each text of the frame resolved last fitted its box (screen pixels): the box, where its
    // glyphs were drawn, the size asked for and the size drawn, and whether it had to be cut.
    struct TextFit {
        std::string text;
        Rect box, drawn;
        int askedPixels = 0, drawnPixels = 0;
        bool cut = false;
    };
    const std::vector<TextFit>& textFits() const { return textFits_; }
    // Texts shrink to fit their box down to this share of their size (and never below the pixels).
    static constexpr float kMinTextShrink = 0.6f;
    static constexpr int kMinTextPixels = 9;

private:
    // The textures each request draws with, looked up every frame (drawn or not) so the caches see
    // every size asked for and keep what is shown.
    struct Resolved {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        float naturalW = 0, naturalH = 0;
        bool opaque = false;
    };
    void resolve();
    void fit(DrawRequest& request, const Resolved& texture);
    void replay();
    void tint(SDL_Texture* texture, Color color, bool opaque = false);
    void blit(SDL_Texture* texture, int texW, int texH, SDL_FRect dst, double angle = 0,
              SDL_RendererFlip flip = SDL_FLIP_NONE);
    void drawNineSlice(const Resolved& tex, const DrawRequest& request);
    void setClip(const Rect& clip);

    std::vector<TextFit> textFits_;
    SDL_Renderer* renderer_;
    ImageCache& images_;
    TextCache& text_;
    SceneDrawer scene_;
    DrawList list_;
    std::vector<Resolved> resolved_;
    uint64_t lastHash_ = 0;
    bool drawnOnce_ = false;
    bool clipped_ = false;
    Rect clip_;
};

}  // namespace engine
