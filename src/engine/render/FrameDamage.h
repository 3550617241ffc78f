#pragma once
// Which screen pixels a frame must draw again when the frame before it is kept (a backend composing
// frames in a canvas that stays from frame to frame). Each request of the draw list gets a
// footprint: a fingerprint of the request and its texture, the pixels it may touch and the pixels it
// surely paints over opaquely. Comparing the footprints with those of the frame last shown gives the
// changed boxes, where a request was and where it is now (merged when close, one box when there are
// many); a new frame of a big picture in the same place changes only the tiles where its pixels
// differ. Drawing a box again means drawing every request that touches it, in order, clipped to it,
// except what lies entirely under a later opaque request there. Plain data, no window: the backend
// replays what this tells it.
//
//     damage.measure(list, textures, pixelW, pixelH);
//     std::vector<PixelBox> boxes{damage.screen()};
//     if (damage.knowsShown()) boxes = damage.changedBoxes(&imageCache);
//     for (const PixelBox& box : boxes)
//         for (size_t i = 0; i < list.size(); ++i)
//             if (damage.drawsIn(i, box, clip)) draw request i clipped to `clip`;
//     damage.shown();
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/TileHashes.h"

namespace engine {

// What a request draws with, as the backend resolved it.
struct DrawnTexture {
    uint64_t id = 0;  // the texture, as any number naming it while it lives (0: none)
    int width = 0, height = 0;
    bool opaque = false;  // no transparent pixel
    uint64_t serial = 0;  // a number never given to another texture, for PictureTiles (0: none)
    bool tiled = false;   // its tiles can be compared (PictureTiles)
    // Its pixels in a box depend on the box: a stretched copy on a renderer that samples a clipped
    // copy afresh (SDL's software renderer). A changed box touching it grows to all it touches, so
    // it is only ever drawn whole and looks exactly as in a frame drawn whole.
    bool drawnWhole = false;
};

class FrameDamage {
public:
    // Changed boxes this close together are drawn as one: fewer passes over the list.
    static constexpr int kMergeGap = 16;
    // More boxes than this become their common box.
    static constexpr size_t kMaxBoxes = 8;

    // The footprints of this frame: `list` as fitted to `textures` (one for each request) on a
    // screen of `pixelW` x `pixelH` pixels.
    void measure(const DrawList& list, const std::vector<DrawnTexture>& textures, int pixelW, int pixelH);
    // Whether the frame last shown is known and of the measured size; else everything is drawn.
    bool knowsShown() const { return shownValid_ && shownW_ == screen_.x1 && shownH_ == screen_.y1; }
    // The boxes where the measured frame differs from the one shown (knowsShown), within the screen;
    // empty when it would look the same. `tiles` (may be null) compares frames of a tiled picture.
    std::vector<PixelBox> changedBoxes(const PictureTiles* tiles) const;
    // Whether request `i` of the measured frame draws in `region`: it touches it and no later request
    // paints opaquely over all it touches there. `clip` is then where to draw it: its own clip within
    // the region.
    bool drawsIn(size_t i, const PixelBox& region, PixelBox& clip) const;
    // What to copy from the kept canvas to a back buffer whose picture is `age` frames old when a
    // frame starts (1: the frame shown last, 2: the one before; else unknown) after `drawn` were drawn
    // in the canvas; `whole`: the back buffer holds nothing of use. Remembers what it answers.
    std::vector<PixelBox> backBufferCopy(const std::vector<PixelBox>& drawn, bool whole, int age);

    // The measured frame has been drawn and shown: the next frame is compared with it.
    void shown();
    // What was shown is lost (a new canvas): the next frame is drawn whole.
    void forgetShown() { shownValid_ = false; }

    PixelBox screen() const { return screen_; }

private:
    struct Footprint {
        uint64_t key = 0;               // the request and its texture
        PixelBox clip, touches, hides;  // its clip, what it may touch and what it covers, on the screen
        // A picture drawn pixel for pixel: everything about it but which picture it is (0 for any
        // other request), its texture's number and where its top left pixel lands. Two frames of
        // one such picture in one place differ only where their pixels do.
        uint64_t placeKey = 0;
        uint64_t serial = 0;
        int x = 0, y = 0;
        bool whole = false;  // DrawnTexture::drawnWhole
    };

    std::vector<Footprint> now_, shown_;  // this frame's requests, and those of the frame last shown
    PixelBox screen_;
    int shownW_ = 0, shownH_ = 0;
    bool shownValid_ = false;
    std::vector<PixelBox> lastCopied_;  // what the previous frame copied into its back buffer
};

// Inline: asked for every request in every box drawn.
inline bool FrameDamage::drawsIn(size_t i, const PixelBox& region, PixelBox& clip) const {
    if (i >= now_.size()) return false;
    const PixelBox& t = now_[i].touches;
    const PixelBox touched{std::max(t.x0, region.x0), std::max(t.y0, region.y0), std::min(t.x1, region.x1),
                           std::min(t.y1, region.y1)};
    if (touched.empty()) return false;
    for (size_t j = i + 1; j < now_.size(); ++j) {
        const PixelBox& h = now_[j].hides;
        if (!h.empty() && touched.x0 >= h.x0 && touched.y0 >= h.y0 && touched.x1 <= h.x1 &&
            touched.y1 <= h.y1)
            return false;
    }
    const PixelBox& c = now_[i].clip;
    clip = {std::max(c.x0, region.x0), std::max(c.y0, region.y0), std::min(c.x1, region.x1),
            std::min(c.y1, region.y1)};
    return !clip.empty();
}

}  // namespace engine
