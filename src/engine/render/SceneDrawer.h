#pragma once
// Turns what the world model holds into one frame's draw list, generically: the main camera's world
// (sprites in sortingOrder, an Animator's current frame on its object, mirrored by a negative x
// scale, particles), then every root Canvas in sortingOrder (images, nine-sliced panels and buttons,
// downloaded pictures, text, pressed buttons, group opacity), then the screen fade over everything.
// Everything lies inside the letterboxed canvas area the engine's viewport describes, so what is
// drawn and what is hit agree. Needs no window: a backend replays the list.
#include <map>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UI.h"

namespace engine {

class World;

class SceneDrawer {
public:
    // One frame of `world` on a screen of `pixelW` x `pixelH` pixels into `out` (cleared first).
    // `gameOnly` leaves out the canvases the phone's side draws (ads, banner, toasts): what a screen
    // capture of the game holds.
    void build(const World& world, int pixelW, int pixelH, DrawList& out, bool gameOnly = false);

private:
    void addWorld(const World& world);
    void addCanvases(const World& world);
    void addFocusRing(const World& world);
    void addImage(const World& world, const std::string& sprite, const Rect& screenRect, Color color,
                  bool preserveAspect);
    void addText(const World& world, const Text& text, const Rect& screenRect, const Rect& canvasRect,
                 float scale, float alpha);
    // Whether the text lies on an opaque picture of its own or of an object it is on.
    bool onSurface(const Object& text, const Rect& canvasRect);
    void addFill(const Rect& screenRect, Color color);
    void addPendingBackground();
    bool imageExists(const World& world, const std::string& path);
    Rect toScreen(const Rect& canvasRect) const;

    DrawList* out_ = nullptr;
    bool gameOnly_ = false;
    ui::Viewport viewport_;  // of what is being added: the game's or the overlays'
    ui::Viewport gameViewport_, overlayViewport_;
    Rect gameClip_, overlayClip_;
    Rect area_;  // the canvas on the screen
    Rect clip_;  // ... in whole pixels
    Color background_;
    bool backgroundPending_ = false;
    // The player's reading settings, read once a frame.
    float textScale_ = 1;
    bool highContrast_ = false;
    bool reducedMotion_ = false;
    std::map<std::string, bool> exists_;  // optional image variants, looked up once
    ui::FrameLayout layout_;              // this frame's interface rectangles
    std::vector<ui::DrawnObject> drawn_;  // this frame's interface objects, kept for its capacity
};

}  // namespace engine
