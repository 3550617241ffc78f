#pragma once
// One frame as plain data: what is drawn, in the order it is drawn, in screen pixels. The scene
// drawer fills it from the world; a backend replays it; its fingerprint tells a frame that would look
// exactly like the previous one. Every request carries the box it may touch, so a later step can keep
// layers or redraw only what changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct DrawRequest {
    enum class Kind : uint8_t {
        Fill,       // `color` over `bounds`
        Image,      // the image `path` into `bounds`, turned by `angle` about its centre, maybe mirrored
        NineSlice,  // the image `path` stretched over `bounds`, its `margins` kept at `scale`
        Text,       // `text` laid out in the box `bounds`
        Picture,    // decoded picture bytes (a downloaded image) into `bounds`
        Outline,    // a frame of `thickness` pixels around `bounds`
    };
    Kind kind = Kind::Fill;
    Rect bounds;  // screen pixels
    Color color;  // the fill's colour or the tint, opacity included
    // The screen rectangle drawing is clipped to (whole pixels); an empty one clips nothing.
    Rect clip;

    // Image, NineSlice: the image resource; Text: the font resource.
    std::string path;
    // Image: the size to rasterise it at (the box, or the sprite's drawn size).
    Vec2 pixelSize;
    float angle = 0;  // degrees, clockwise on the screen
    bool flipX = false, flipY = false;
    // Image: may be drawn without blending when its picture turns out to have no transparent pixel.
    bool mayBeOpaque = false;
    // Image: fitted into the box keeping its own proportions (centred).
    bool preserveAspect = false;
    // Fill: only shows where the world leaves gaps; need not be drawn when the next request is an
    // opaque image that `hidesBackground`.
    bool background = false;
    bool hidesBackground = false;

    // NineSlice: left, top, right, bottom in the image's own units, drawn at `scale` pixels per unit.
    float margins[4] = {0, 0, 0, 0};
    // NineSlice: pixels per image unit; Text: the scale the rendered text is drawn at.
    float scale = 1;

    // Text: rendered at `fontPixels`, wrapped at `wrapWidth` pixels; `align` 0 left / 1 centre /
    // 2 right, `valign` 0 top / 1 middle / 2 bottom, within `bounds`.
    std::string text;
    int fontPixels = 0;
    int wrapWidth = 0;
    int align = 1, valign = 1;
    bool bold = false;
    // Text: a plate of this colour behind the rendered text, `platePadX` pixels beyond it at its
    // sides and `platePad` above and below (high contrast); none while transparent. With `platePath` the
    // plate is that image as a nine-slice (its `margins` kept at `plateScale` pixels per unit), else a plain
    // fill.
    Color plate = Color::clear();
    float platePad = 0;
    float platePadX = 0;
    std::string platePath;
    float plateScale = 1;
    // Text: the language its lines are broken by (BCP 47: "ja", "en", "zh-Hans"...; empty: the
    // Unicode rules' defaults).
    std::string language;
    // Text: the smallest size, in pixels, the text may be shrunk to when it does not fit its box;
    // 0: the backend's own floor.
    int minPixels = 0;
    // Text: screen pixels per canvas unit where it is drawn (what its sizes are measured against).
    float unitPixels = 1;

    // Picture: the bytes and who shows them (a texture is kept per owner and version).
    uint64_t owner = 0;
    int version = 0;
    std::shared_ptr<const std::vector<unsigned char>> bytes;

    // Outline: rings drawn outwards from `bounds`.
    int thickness = 0;
};

class DrawList {
public:
    void clear() { requests_.clear(); }
    DrawRequest& add(DrawRequest::Kind kind, Rect bounds, Color color, Rect clip);
    const std::vector<DrawRequest>& requests() const { return requests_; }
    // A backend may fit requests to what it draws with (see SdlDrawer) before fingerprinting.
    DrawRequest& operator[](size_t i) { return requests_[i]; }
    size_t size() const { return requests_.size(); }
    bool empty() const { return requests_.empty(); }

    // A hash of everything that decides how the frame looks (equal lists, equal hashes).
    uint64_t fingerprint() const;
    // The same for one request: equal requests draw the same pixels with the same textures.
    static uint64_t fingerprint(const DrawRequest& request);
    // The same but for which image an Image request draws (its `path`): two frames of one picture
    // drawn alike in one place hash alike.
    static uint64_t fingerprintBesidesImage(const DrawRequest& request);

private:
    std::vector<DrawRequest> requests_;
};

}  // namespace engine
