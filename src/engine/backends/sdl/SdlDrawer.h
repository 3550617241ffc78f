#pragma once
// Draws a frame in the window: the engine's scene drawer lists what the world shows, this replays
// the list with SDL2 textures from the image and text caches. Before the list is compared each image
// and text is fitted to its texture (placed, and snapped to whole pixels where it is copied pixel for
// pixel), so a request changes only where its drawn pixels can.
//
// The frame is composed in a canvas-sized texture that stays from frame to frame: the engine's
// FrameDamage says which screen boxes changed (where a request was and where it is now) and which
// requests to draw in each, clipped to it; then the texture is copied to the window in one opaque copy
// (only the changed boxes, where the window keeps its back buffer's picture). So the home, its frame
// and the labels that stay put cost nothing while the pet walks, and a hedgehog standing still costs
// next to nothing (an unchanged frame is not drawn at all). Inside a box the same requests draw the
// same pixels as a whole frame would. Without the cached canvas (`cacheLayers` false, or no target
// textures) a changed frame is drawn whole, straight into the back buffer.
#include <SDL_render.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/backends/sdl/SdlScreen.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameDamage.h"
#include "engine/render/SceneDrawer.h"

namespace engine {

class ImageCache;
class TextCache;
class World;

class SdlDrawer {
public:
    SdlDrawer(SDL_Renderer* renderer, ImageCache& images, TextCache& text, bool cacheLayers = true);
    ~SdlDrawer();
    SdlDrawer(const SdlDrawer&) = delete;
    SdlDrawer& operator=(const SdlDrawer&) = delete;

    // One frame into the window's back buffer of `pixelW` x `pixelH` pixels. Answers false, having
    // drawn nothing, when the frame would look exactly like the one drawn before (only for
    // Redraw::IfChanged).
    bool draw(const World& world, int pixelW, int pixelH, Redraw what);
    // The game's own frame without the canvases the phone's side draws (ads, banner, toasts): what a
    // screen capture of the game holds. Always draws, whole, into the back buffer.
    void drawGameOnly(const World& world, int pixelW, int pixelH);

    // How each text of the frame resolved last fitted its box (screen pixels): the box, where its
    // glyphs were drawn, the size asked for and the size drawn, whether it had to be cut, the lines
    // it was broken into and the screen pixels per canvas unit where it is drawn.
    struct TextFit {
        std::string text;
        Rect box, drawn;
        int askedPixels = 0, drawnPixels = 0;
        bool cut = false;
        std::string lines;
        float unitPixels = 1;
    };
    const std::vector<TextFit>& textFits() const { return textFits_; }
    // Without a floor of the request's own, texts shrink to fit their box down to this share of
    // their size (and never below the pixels).
    static constexpr float kMinTextShrink = 0.6f;
    static constexpr int kMinTextPixels = 9;

    // What the frames cost so far: frames composed whole, and frames where only changed boxes were.
    long wholeFrames() const { return wholeFrames_; }
    long partialFrames() const { return partialFrames_; }

private:
    // The textures each request draws with, looked up every frame (drawn or not) so the caches see
    // every size asked for and keep what is shown: the texture and its image's own size here, its
    // pixel size, opacity and the image cache's number for it in `drawn_` (what the damage tracking
    // reads; its id is the texture).
    struct Resolved {
        SDL_Texture* texture = nullptr;
        float naturalW = 0, naturalH = 0;
    };
    void resolve();
    void fit(DrawRequest& request, const Resolved& texture, const DrawnTexture& drawn);
    bool ensureCanvas(int pixelW, int pixelH);
    int probeBackBufferAge();
    void replay(const PixelBox& region);
    void drawRequest(size_t i);
    void tint(SDL_Texture* texture, Color color, bool opaque = false);
    void blit(SDL_Texture* texture, int texW, int texH, SDL_FRect dst, double angle = 0,
              SDL_RendererFlip flip = SDL_FLIP_NONE);
    void drawNineSlice(const Resolved& tex, const DrawnTexture& drawn, const DrawRequest& request);
    void setClip(const PixelBox& clip);

    std::vector<TextFit> textFits_;
    SDL_Renderer* renderer_;
    ImageCache& images_;
    TextCache& text_;
    SceneDrawer scene_;
    DrawList list_;
    std::vector<Resolved> resolved_;
    std::vector<DrawnTexture> drawn_;
    // A text's nine-sliced plate (high contrast), by request; no texture where there is none.
    std::vector<Resolved> plates_;
    std::vector<DrawnTexture> plateDrawn_;
    FrameDamage damage_;  // what changed since the frame in the canvas
    bool cacheLayers_;
    bool resamplesClipped_ = false;  // SDL's software renderer: stretched copies are drawn whole
    SDL_Texture* canvas_ = nullptr;
    int canvasW_ = 0, canvasH_ = 0;
    bool backBufferStale_ = true;  // the back buffer holds something else (a capture's frame)
    // How many frames old the back buffer's picture is when a frame starts (1: the one shown last,
    // kept by a copying swap; 2: the one before, with two buffers taking turns); 0: unknown, so
    // the whole canvas is copied every frame. Found once, at the frame after the first, by showing
    // two marked frames (unknown until then: the first frame is copied whole).
    int backBufferAge_ = -1;
    long wholeFrames_ = 0, partialFrames_ = 0;
    bool clipped_ = false;
    PixelBox clip_;
};

}  // namespace engine
