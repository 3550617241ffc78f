#pragma once
// Draws what the world model holds, generically: the main camera's world (sprites in sortingOrder,
// an Animator's current frame on its object, mirrored by a negative x scale, particles), then every
// root Canvas in sortingOrder (images, nine-sliced panels and buttons, downloaded pictures, text,
// pressed buttons, group opacity), then the screen fade over everything. Everything lies inside the
// letterboxed canvas area the engine's viewport describes, so what is drawn and what is hit agree.
#include <memory>

#include "engine/Math.h"
#include "engine/ui/UI.h"

struct SDL_Renderer;

namespace engine {

class ImageCache;
class TextCache;
class World;
struct ImageTexture;

class SceneDrawer {
public:
    SceneDrawer(SDL_Renderer* renderer, ImageCache& images, TextCache& text);
    // One frame into the current render target of `pixelW` x `pixelH` pixels.
    void draw(const World& world, int pixelW, int pixelH);

    // Nine-slice margins (left, top, right, bottom) in the image's own units, for the interface
    // sprites that stretch; false for sprites drawn whole.
    static bool nineSliceMargins(const std::string& sprite, float margins[4]);

private:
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
};

}  // namespace engine
