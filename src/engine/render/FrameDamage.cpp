#include "engine/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/CheckedCast.h"

namespace engine {

namespace {

using Kind = DrawRequest::Kind;

uint64_t mix(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;  // FNV-1a
    return h;
}

PixelBox intersect(const PixelBox& a, const PixelBox& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

PixelBox unite(const PixelBox& a, const PixelBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// A clip rectangle (whole pixels; empty clips nothing) as a box, within `bounds`.
PixelBox clipBox(const Rect& clip, const PixelBox& bounds) {
    if (clip.w <= 0 || clip.h <= 0) return bounds;
    return intersect(bounds, {floorTo<int>(clip.x), floorTo<int>(clip.y), ceilTo<int>(clip.x + clip.w),
                              ceilTo<int>(clip.y + clip.h)});
}

bool near(const PixelBox& a, const PixelBox& b) {
    constexpr int gap = FrameDamage::kMergeGap;
    return a.x0 <= b.x1 + gap && b.x0 <= a.x1 + gap && a.y0 <= b.y1 + gap && b.y0 <= a.y1 + gap;
}

bool overlaps(const PixelBox& a, const PixelBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool inside(const PixelBox& a, const PixelBox& outer) {
    return a.x0 >= outer.x0 && a.y0 >= outer.y0 && a.x1 <= outer.x1 && a.y1 <= outer.y1;
}

}  // namespace

void FrameDamage::measure(const DrawList& list, const std::vector<DrawnTexture>& textures, int pixelW,
                          int pixelH) {
    screen_ = {0, 0, pixelW, pixelH};
    const auto& requests = list.requests();
    now_.assign(requests.size(), Footprint{});
    for (size_t i = 0; i < requests.size(); ++i) {
        const DrawRequest& r = requests[i];
        static const DrawnTexture none;
        const DrawnTexture& tex = i < textures.size() ? textures[i] : none;
        Footprint& f = now_[i];
        uint64_t extra[2] = {tex.id,
                             (static_cast<uint64_t>(tex.width) << 32) | static_cast<uint32_t>(tex.height)};
        f.key = mix(DrawList::fingerprint(r), extra, sizeof extra);
        f.key = mix(f.key, &tex.opaque, sizeof tex.opaque);
        // Only for pictures whose tiles are kept (the home, not the ~40 small sprites): the second
        // fingerprint is taken every frame.
        if (r.kind == Kind::Image && tex.id && tex.tiled && r.angle == 0 &&
            r.bounds.w == static_cast<float>(tex.width) && r.bounds.h == static_cast<float>(tex.height) &&
            r.bounds.x == std::floor(r.bounds.x) && r.bounds.y == std::floor(r.bounds.y)) {
            f.placeKey = mix(DrawList::fingerprintBesidesImage(r), &extra[1], sizeof extra[1]);
            f.placeKey = mix(f.placeKey, &tex.opaque, sizeof tex.opaque) | 1;  // never 0
            f.serial = tex.serial;
            f.x = clampedTo<int>(r.bounds.x);
            f.y = clampedTo<int>(r.bounds.y);
        }

        f.whole = tex.drawnWhole;
        bool drawsSomething = r.kind == Kind::Fill || r.kind == Kind::Outline ? r.color.a > 0 : tex.id != 0;
        if (!drawsSomething) continue;
        Rect b = r.bounds;
        if (r.kind == Kind::Image && r.angle != 0) {
            // Turned about its centre: the box around the turned picture.
            double rad = r.angle * std::numbers::pi / 180.0;
            double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
            double hw = b.w / 2.0, hh = b.h / 2.0;
            double ex = hw * c + hh * s, ey = hw * s + hh * c;
            double cx = b.x + hw, cy = b.y + hh;
            b = {static_cast<float>(cx - ex), static_cast<float>(cy - ey), static_cast<float>(2 * ex),
                 static_cast<float>(2 * ey)};
        } else if (r.kind == Kind::Outline) {
            auto t = static_cast<float>(r.thickness);
            b = {b.x - t, b.y - t, b.w + 2 * t, b.h + 2 * t};
        }
        if (r.kind == Kind::Text && r.plate.a > 0) {
            // Its plate reaches `platePadX` beyond the text at its sides, `platePad` above and below.
            float p = std::max(0.0f, r.platePad), px = std::max(0.0f, r.platePadX);
            b = {b.x - px, b.y - p, b.w + 2 * px, b.h + 2 * p};
        }
        const PixelBox clip = f.clip = clipBox(r.clip, screen_);
        // A pixel's worth of margin for filtering and line drawing.
        f.touches = intersect(clip, {floorTo<int>(b.x - 1), floorTo<int>(b.y - 1), ceilTo<int>(b.x + b.w + 1),
                                     ceilTo<int>(b.y + b.h + 1)});
        // What it paints over whatever lies beneath: a full-opacity fill (not the background, which
        // may be left out), an opaque picture neither turned nor faded.
        bool hides = (r.kind == Kind::Fill && !r.background && r.color.a >= 1) ||
                     ((r.kind == Kind::Image || r.kind == Kind::Picture) && tex.opaque && r.color.a >= 1 &&
                      r.angle == 0);
        if (hides)
            f.hides = intersect(
                clip, {ceilTo<int>(b.x), ceilTo<int>(b.y), floorTo<int>(b.x + b.w), floorTo<int>(b.y + b.h)});
    }
}

std::vector<PixelBox> FrameDamage::changedBoxes(const PictureTiles* tiles) const {
    std::vector<PixelBox> boxes;
    auto add = [&boxes](const PixelBox& b) {
        if (!b.empty()) boxes.push_back(b);
    };
    size_t n = shown_.size(), m = now_.size();
    if (n == m) {
        // The usual case: the same requests, some moved or changed. Each is drawn where it was and
        // where it is now.
        std::vector<PixelBox> differing;
        for (size_t i = 0; i < n; ++i) {
            const Footprint& was = shown_[i];
            const Footprint& is = now_[i];
            if (was.key == is.key) continue;
            // Another frame of the same picture in the same place (a living home): only the tiles
            // where the two pictures' pixels differ, each with the pixel of margin of any request.
            // (Only on the screen: there its corner is a small number, so the tiles' sums stay in
            // range; off it nothing is drawn either way.)
            if (tiles && was.placeKey != 0 && was.placeKey == is.placeKey && was.x == is.x && was.y == is.y &&
                !is.touches.empty() && tiles->differingTiles(was.serial, is.serial, differing)) {
                for (const PixelBox& t : differing)
                    add(intersect(is.touches,
                                  {is.x + t.x0 - 1, is.y + t.y0 - 1, is.x + t.x1 + 1, is.y + t.y1 + 1}));
                continue;
            }
            add(was.touches);
            add(is.touches);
        }
    } else {
        // Something came or went: what lies between the common start and the common end changed.
        size_t head = 0;
        while (head < n && head < m && shown_[head].key == now_[head].key) ++head;
        size_t tail = 0;
        while (tail < n - head && tail < m - head && shown_[n - 1 - tail].key == now_[m - 1 - tail].key)
            ++tail;
        for (size_t i = head; i < n - tail; ++i) add(shown_[i].touches);
        for (size_t i = head; i < m - tail; ++i) add(now_[i].touches);
    }
    // Boxes that overlap or nearly touch become one, so each pixel is drawn once; a box touching a
    // request drawn only whole takes in all that request touches (and again for what it then
    // touches), until neither changes anything.
    auto settle = [&] {
        for (bool changed = true; changed;) {
            changed = false;
            for (PixelBox& box : boxes)
                for (const Footprint& f : now_)
                    if (f.whole && !f.touches.empty() && overlaps(box, f.touches) &&
                        !inside(f.touches, box)) {
                        box = unite(box, f.touches);
                        changed = true;
                    }
            for (bool merged = true; merged;) {
                merged = false;
                for (size_t a = 0; a < boxes.size() && !merged; ++a)
                    for (size_t b = a + 1; b < boxes.size() && !merged; ++b)
                        if (near(boxes[a], boxes[b])) {
                            boxes[a] = unite(boxes[a], boxes[b]);
                            boxes.erase(boxes.begin() + static_cast<long>(b));
                            merged = changed = true;
                        }
            }
        }
    };
    settle();
    if (boxes.size() > kMaxBoxes) {
        PixelBox all;
        for (const PixelBox& b : boxes) all = unite(all, b);
        boxes.assign(1, all);
        settle();
    }
    for (PixelBox& b : boxes) b = intersect(b, screen_);
    std::erase_if(boxes, [](const PixelBox& b) { return b.empty(); });
    return boxes;
}

std::vector<PixelBox> FrameDamage::backBufferCopy(const std::vector<PixelBox>& drawn, bool whole, int age) {
    std::vector<PixelBox> copy;
    if (whole || age < 1 || age > 2) {
        copy.assign(1, screen_);
    } else {
        // The back buffer needs what changed since the picture it still holds.
        copy = drawn;
        if (age == 2) copy.insert(copy.end(), lastCopied_.begin(), lastCopied_.end());
    }
    lastCopied_ = drawn;
    return copy;
}

void FrameDamage::shown() {
    shown_.swap(now_);
    shownW_ = screen_.x1;
    shownH_ = screen_.y1;
    shownValid_ = true;
}

}  // namespace engine
