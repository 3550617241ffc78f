#pragma once
// Draws what the world model holds, generically: the main camera's world (sprites in sortingOrder,
// an Animator's current frame on its object, mirrored by a negative x scale, particles), then every
// root Canvas in sortingOrder (images, nine-sliced panels and buttons, downloaded pictures, text,
// pressed buttons, group opacity), then the screen fade over everything. Everything lies inside the
// letterboxed canvas area the engine's viewport describes, so what is drawn and what is hit agree.
#include <SDL_render.h>

#include <cstdint>
#include <memory>

#include "engine/Math.h"
#include "engine/ui/UI.h"

namespace engine {

class ImageCache;
class TextCache;
class World;
struct ImageTexture;

class SceneDrawer {
public:
    SceneDrawer(SDL_Renderer* renderer, ImageCache& images, TextCache& text);
    // One frame into the current render target of `pixelW` x `pixelH` pixels. Answers false, having
    // drawn nothing, when the frame would look exactly like the one drawn before (unless `force`).
    bool draw(const World& world, int pixelW, int pixelH, bool force = false);
    // The game's own frame without the canvases the phone's side draws (ads, banner, toasts): what a
    // screen capture of the game holds. Always draws.
    void drawGameOnly(const World& world, int pixelW, int pixelH);

    // Nine-slice margins (left, top, right, bottom) in the image's own units, for the interface
    // sprites that stretch; false for sprites drawn whole.
    static bool nineSliceMargins(const std::string& sprite, float margins[4]);

private:
    void render(const World& world, int pixelW, int pixelH);
    bool gameOnly_ = false;
    void mix(const void* data, size_t size);
    void tint(SDL_Texture* texture, Color color, bool opaque = false);
    void blit(SDL_Texture* texture, int texW, int texH, SDL_FRect dst, double angle = 0,
              SDL_RendererFlip flip = SDL_FLIP_NONE);
    void drawWorld(const World& world);
    void drawCanvases(const World& world);
    void drawImage(const std::string& sprite, const Rect& screenRect, Color color, bool preserveAspect);
    void drawNineSlice(const ImageTexture& tex, const Rect& dst, const float margins[4], float unitScale);
    void drawText(const Text& text, const Rect& screenRect, float scale, float alpha);
    void fillRect(const Rect& screenRect, Color color);
    void paintBackground();
    Rect toScreen(const Rect& canvasRect) const;

    SDL_Renderer* renderer_;
    ImageCache& images_;
    TextCache& text_;
    ui::Viewport viewport_;
    Rect area_;  // the canvas on the screen
    Color background_;
    bool backgroundPending_ = false;
    bool dry_ = false;  // fingerprinting, not drawing
    uint64_t hash_ = 0, lastHash_ = 0;
    bool drawnOnce_ = false;
};

}  // namespace engine
