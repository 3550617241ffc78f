#include "engine/backends/sdl/SdlDrawer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/CheckedCast.h"
#include "engine/Log.h"
#include "engine/backends/sdl/ImageCache.h"
#include "engine/backends/sdl/TextCache.h"

namespace engine {

namespace {

using Kind = DrawRequest::Kind;

Uint8 byte(float v) {
    return roundedTo<Uint8>(clamp01(v) * 255);
}

// Every box is drawn with its edges on whole pixels, each edge rounded to the nearest: the pixels
// whose centres lie inside, which OpenGL would cover anyway. SDL's software renderer cuts a float
// box's position and size to whole pixels each on its own, so without this two boxes meeting at a
// fraction (the nine pieces of a nine-slice) could leave a column of pixels between them that
// neither covers; with it both renderers draw the same pixels. An edge exactly half-way is always
// rounded down the screen, whichever way up the target is (the back buffer and a target texture
// are flipped against each other, and OpenGL's tie-breaking would follow that).
float snap(float v) {
    return std::floor(v + 0.5f);
}

SDL_FRect frect(const Rect& r) {
    float left = snap(r.x), top = snap(r.y);
    return {left, top, snap(r.x + r.w) - left, snap(r.y + r.h) - top};
}

}  // namespace

SdlDrawer::SdlDrawer(SDL_Renderer* renderer, ImageCache& images, TextCache& text, bool cacheLayers)
    : renderer_(renderer), images_(images), text_(text), cacheLayers_(cacheLayers) {
    // SDL's software renderer works out a clipped stretched copy's source pixels from the clip, so
    // such a copy drawn in a changed box could come out a shade off from the same copy drawn whole.
    SDL_RendererInfo info;
    resamplesClipped_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && std::string_view(info.name) == "software";
}

SdlDrawer::~SdlDrawer() {
    if (canvas_) SDL_DestroyTexture(canvas_);
}

bool SdlDrawer::draw(const World& world, int pixelW, int pixelH, Redraw what) {
    // The first frame is copied whole; what the back buffer keeps is found out once it is shown,
    // so the probe's presents and read-back do not hold up the first picture.
    if (cacheLayers_ && canvas_ && backBufferAge_ < 0) backBufferAge_ = probeBackBufferAge();
    scene_.build(world, pixelW, pixelH, list_);
    resolve();
    damage_.measure(list_, drawn_, pixelW, pixelH);
    const PixelBox screen = damage_.screen();
    bool whole = what == Redraw::Everything || !damage_.knowsShown();
    std::vector<PixelBox> boxes;
    if (whole)
        boxes.push_back(screen);
    else
        boxes = damage_.changedBoxes(&images_);
    if (boxes.empty() && what == Redraw::IfChanged && !backBufferStale_) return false;

    if (cacheLayers_ && !ensureCanvas(pixelW, pixelH)) whole = true, boxes.assign(1, screen);
    if (cacheLayers_) {
        // Compose the changes in the kept canvas, then show it whole.
        SDL_SetRenderTarget(renderer_, canvas_);
        if (whole) {
            // Pixels no request paints (none, normally) are black, as in a fresh window.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        for (const PixelBox& b : boxes) replay(b);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipped_ = false;
        SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
        SDL_SetTextureColorMod(canvas_, 255, 255, 255);
        SDL_SetTextureAlphaMod(canvas_, 255);
        // The back buffer needs what changed since the picture it still holds.
        std::vector<PixelBox> copy =
            damage_.backBufferCopy(boxes, whole || backBufferStale_, std::max(backBufferAge_, 0));
        if (copy.size() == 1 && copy[0] == screen) {
            SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
        } else {
            for (const PixelBox& b : copy) {
                SDL_Rect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
                SDL_RenderCopy(renderer_, canvas_, &r, &r);
            }
        }
    } else {
        // The back buffer holds nothing after a present: the frame is drawn whole.
        whole = true;
        replay(screen);
    }
    if (!boxes.empty()) ++(whole ? wholeFrames_ : partialFrames_);
    damage_.shown();
    backBufferStale_ = false;
    return true;
}

void SdlDrawer::drawGameOnly(const World& world, int pixelW, int pixelH) {
    scene_.build(world, pixelW, pixelH, list_, true);
    resolve();
    damage_.measure(list_, drawn_, pixelW, pixelH);
    replay(damage_.screen());
    backBufferStale_ = true;  // the next frame is put back whatever it holds
}

int SdlDrawer::probeBackBufferAge() {
#ifdef __EMSCRIPTEN__
    // In a browser the canvas is cleared once the page has shown it, and the frames of one call
    // are not shown until it returns: no probe can tell, so the whole frame is copied every time.
    return 0;
#endif
    // Two frames, each the kept canvas (the frame shown last) with the top left pixel marked in a
    // near-black of its own; what the back buffer holds after the second tells how old its picture
    // is when a frame starts. The frame after puts the pixel back (the back buffer counts as stale).
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
    backBufferStale_ = true;
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
    SDL_SetTextureColorMod(canvas_, 255, 255, 255);
    SDL_SetTextureAlphaMod(canvas_, 255);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const Uint8 marks[2] = {3, 6};
    SDL_Rect pixel{0, 0, 1, 1};
    for (Uint8 m : marks) {
        SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
        SDL_SetRenderDrawColor(renderer_, m, m, m, 255);
        SDL_RenderFillRect(renderer_, &pixel);
        SDL_RenderPresent(renderer_);
    }
    Uint8 rgba[4] = {0, 0, 0, 0};
    if (SDL_RenderReadPixels(renderer_, &pixel, SDL_PIXELFORMAT_RGBA32, rgba, 4) != 0) return 0;
    int age = rgba[0] == marks[1] ? 1 : rgba[0] == marks[0] ? 2 : 0;
    Log::debug("the window's back buffer holds the frame " +
               std::string(age == 1   ? "shown last"
                           : age == 2 ? "before the last"
                                      : "of no known age") +
               (age ? ": only changed boxes are copied to it" : ": the whole frame is copied to it"));
    return age;
}

bool SdlDrawer::ensureCanvas(int pixelW, int pixelH) {
    if (canvas_ && canvasW_ == pixelW && canvasH_ == pixelH) return true;
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pixelW, pixelH);
    if (!canvas_) {
        Log::warning(std::string("cannot keep the frame in a texture, drawing every frame whole: ") +
                     SDL_GetError());
        cacheLayers_ = false;
        canvasW_ = canvasH_ = 0;
        return false;
    }
    canvasW_ = pixelW;
    canvasH_ = pixelH;
    damage_.forgetShown();
    return true;
}

namespace {

// Drawn pixel for pixel (snapped to whole pixels, nearest sampling) when the texture is already
// the drawn size: sharper, and far cheaper for a software rasteriser.
bool oneToOne(const Rect& dst, int texW, int texH, float angle) {
    return angle == 0 && std::abs(dst.w - static_cast<float>(texW)) <= 1.0f &&
           std::abs(dst.h - static_cast<float>(texH)) <= 1.0f;
}

}  // namespace

void SdlDrawer::resolve() {
    // Each entry is set whole below.
    resolved_.resize(list_.size());
    drawn_.resize(list_.size());
    plates_.assign(list_.size(), Resolved{});
    plateDrawn_.assign(list_.size(), DrawnTexture{});
    textFits_.clear();
    for (size_t i = 0; i < list_.size(); ++i) {
        DrawRequest& r = list_[i];
        Resolved& out = resolved_[i];
        DrawnTexture& drawn = drawn_[i];
        ImageTexture tex;
        switch (r.kind) {
            case Kind::Image:
                tex = images_.image(r.path, r.pixelSize.x, r.pixelSize.y);
                break;
            case Kind::NineSlice: {
                // Rasterised at the scale its caps are drawn at, then stretched over the box.
                float w = 0, h = 0;
                if (images_.naturalSize(r.path, w, h)) tex = images_.image(r.path, w * r.scale, h * r.scale);
                break;
            }
            case Kind::Picture:
                // At the size it is drawn (a thumbnail holds a thumbnail's pixels).
                if (r.bytes) tex = images_.picture(r.owner, r.version, *r.bytes, r.bounds.w, r.bounds.h);
                break;
            case Kind::Text: {
                // A text too big for its box (a longer language, a long name) shrinks a step at a
                // time down to a minimum size; wrapping keeps to the box's width. What still does
                // not fit is cut at the box, so it never runs over its panel or another text.
                const Rect box = r.bounds;
                int pixels = r.fontPixels;
                const int minimum =
                    r.minPixels > 0 ? std::min(r.minPixels, r.fontPixels)
                                    : std::max(kMinTextPixels, roundedTo<int>(r.fontPixels * kMinTextShrink));
                TextTexture t =
                    text_.render(r.path, pixels, r.bold, r.text, r.wrapWidth, r.align, r.language);
                auto tooBig = [&] {
                    return t.texture && (static_cast<float>(t.width) * r.scale > box.w + 0.5f ||
                                         static_cast<float>(t.height) * r.scale > box.h + 0.5f);
                };
                while (tooBig() && pixels > minimum) {
                    pixels = std::max(minimum, pixels - std::max(1, pixels / 12));
                    t = text_.render(r.path, pixels, r.bold, r.text, r.wrapWidth, r.align, r.language);
                }
                bool cut = tooBig();
                out = {t.texture, 0, 0};
                drawn = {reinterpret_cast<uintptr_t>(t.texture), t.width, t.height};
                if (out.texture) fit(r, out, drawn);
                if (cut) {
                    Rect c = r.clip.w > 0 ? r.clip : box;
                    float x0 = std::max(c.x, std::floor(box.x)), y0 = std::max(c.y, std::floor(box.y));
                    float x1 = std::min(c.x + c.w, std::ceil(box.x + box.w)),
                          y1 = std::min(c.y + c.h, std::ceil(box.y + box.h));
                    r.clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
                }
                if (!r.platePath.empty()) {
                    float w = 0, h = 0;
                    if (images_.naturalSize(r.platePath, w, h)) {
                        ImageTexture p = images_.image(r.platePath, w * r.plateScale, h * r.plateScale);
                        plates_[i] = {p.texture, p.naturalW, p.naturalH};
                        plateDrawn_[i] = {reinterpret_cast<uintptr_t>(p.texture),
                                          p.width,
                                          p.height,
                                          p.opaque,
                                          p.serial,
                                          false};
                    }
                }
                if (!r.text.empty())
                    textFits_.push_back({r.text, box, r.bounds, r.fontPixels, pixels, cut,
                                         t.lines ? *t.lines : r.text, r.unitPixels});
                drawn.drawnWhole = resamplesClipped_ && !oneToOne(r.bounds, drawn.width, drawn.height, 0);
                continue;
            }
            case Kind::Fill:
            case Kind::Outline:
                out = {};
                drawn = {};
                continue;
        }
        out = {tex.texture, tex.naturalW, tex.naturalH};
        drawn = {reinterpret_cast<uintptr_t>(tex.texture),
                 tex.width,
                 tex.height,
                 tex.opaque,
                 tex.serial,
                 tex.tiled};
        if (out.texture) fit(r, out, drawn);
        // Stretched, turned or mirrored on SDL's software renderer: drawn only whole (FrameDamage).
        drawn.drawnWhole = resamplesClipped_ && (r.kind == Kind::NineSlice || r.flipX || r.flipY ||
                                                 !oneToOne(r.bounds, drawn.width, drawn.height, r.angle));
    }
}

void SdlDrawer::fit(DrawRequest& r, const Resolved& tex, const DrawnTexture& drawn) {
    switch (r.kind) {
        case Kind::Image:
            if (r.preserveAspect && tex.naturalW > 0 && tex.naturalH > 0) {
                const Rect& b = r.bounds;
                float k = std::min(b.w / tex.naturalW, b.h / tex.naturalH);
                r.bounds = {b.x + (b.w - tex.naturalW * k) / 2, b.y + (b.h - tex.naturalH * k) / 2,
                            tex.naturalW * k, tex.naturalH * k};
                r.preserveAspect = false;  // fitted
            }
            break;
        case Kind::Text: {
            // Placed by its rendered size within the box; the box becomes what it covers.
            const Rect& b = r.bounds;
            float w = static_cast<float>(drawn.width) * r.scale,
                  h = static_cast<float>(drawn.height) * r.scale;
            float x = r.align == 0 ? b.x : r.align == 2 ? b.x + b.w - w : b.x + (b.w - w) / 2;
            float y = r.valign == 0 ? b.y : r.valign == 2 ? b.y + b.h - h : b.y + (b.h - h) / 2;
            r.bounds = {x, y, w, h};
            r.align = r.valign = 0;  // placed
            break;
        }
        case Kind::Picture:
            break;
        default:
            return;
    }
    if (oneToOne(r.bounds, drawn.width, drawn.height, r.angle)) {
        const Rect& b = r.bounds;
        auto w = static_cast<float>(drawn.width), h = static_cast<float>(drawn.height);
        r.bounds = {std::round(b.x + (b.w - w) / 2), std::round(b.y + (b.h - h) / 2), w, h};
    }
}

void SdlDrawer::setClip(const PixelBox& clip) {
    if (clipped_ && clip.x0 == clip_.x0 && clip.y0 == clip_.y0 && clip.x1 == clip_.x1 && clip.y1 == clip_.y1)
        return;
    clipped_ = true;
    clip_ = clip;
    SDL_Rect r{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
    SDL_RenderSetClipRect(renderer_, &r);
}

// The requests that touch `region`, in order, clipped to it; a request entirely under a later one
// that paints opaquely over its pixels there is left out.
void SdlDrawer::replay(const PixelBox& region) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
    PixelBox clip;
    for (size_t i = 0; i < list_.size(); ++i) {
        if (!damage_.drawsIn(i, region, clip)) continue;
        setClip(clip);
        drawRequest(i);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
}

void SdlDrawer::drawRequest(size_t i) {
    const auto& requests = list_.requests();
    const DrawRequest& r = requests[i];
    const Resolved& tex = resolved_[i];
    const DrawnTexture& drawn = drawn_[i];
    switch (r.kind) {
        case Kind::Fill: {
            if (r.color.a <= 0) break;
            if (r.background && i + 1 < requests.size()) {
                // An opaque picture over the whole view hides the background: no need to paint it.
                const DrawRequest& next = requests[i + 1];
                if (next.kind == Kind::Image && next.hidesBackground && resolved_[i + 1].texture &&
                    drawn_[i + 1].opaque)
                    break;
            }
            SDL_SetRenderDrawBlendMode(renderer_, r.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, byte(r.color.r), byte(r.color.g), byte(r.color.b),
                                   byte(r.color.a));
            SDL_FRect f = frect(r.bounds);
            SDL_RenderFillRectF(renderer_, &f);
            break;
        }
        case Kind::Image: {
            if (!tex.texture) break;
            tint(tex.texture, r.color, drawn.opaque && r.mayBeOpaque);
            int flip = (r.flipX ? SDL_FLIP_HORIZONTAL : 0) | (r.flipY ? SDL_FLIP_VERTICAL : 0);
            blit(tex.texture, drawn.width, drawn.height, frect(r.bounds), r.angle,
                 static_cast<SDL_RendererFlip>(flip));
            break;
        }
        case Kind::NineSlice:
            if (!tex.texture) break;
            tint(tex.texture, r.color);
            drawNineSlice(tex, drawn, r);
            break;
        case Kind::Picture:
            if (!tex.texture) break;
            tint(tex.texture, r.color);
            blit(tex.texture, drawn.width, drawn.height, frect(r.bounds));
            break;
        case Kind::Text:
            if (!tex.texture) break;
            if (r.plate.a > 0) {
                const float p = r.platePad, px = r.platePadX;
                const Rect around{r.bounds.x - px, r.bounds.y - p, r.bounds.w + 2 * px, r.bounds.h + 2 * p};
                if (const Resolved& plate = plates_[i]; plate.texture) {
                    DrawRequest sliced;
                    sliced.bounds = around;
                    std::copy(std::begin(r.margins), std::end(r.margins), sliced.margins);
                    sliced.scale = r.plateScale;
                    tint(plate.texture, r.plate);
                    drawNineSlice(plate, plateDrawn_[i], sliced);
                } else {
                    SDL_SetRenderDrawBlendMode(renderer_,
                                               r.plate.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(renderer_, byte(r.plate.r), byte(r.plate.g), byte(r.plate.b),
                                           byte(r.plate.a));
                    SDL_FRect f = frect(around);
                    SDL_RenderFillRectF(renderer_, &f);
                }
            }
            tint(tex.texture, r.color);  // placed when it was fitted
            blit(tex.texture, drawn.width, drawn.height, frect(r.bounds));
            break;
        case Kind::Outline: {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, byte(r.color.r), byte(r.color.g), byte(r.color.b),
                                   byte(r.color.a));
            const Rect& b = r.bounds;
            for (int k = 0; k < r.thickness; ++k) {
                auto d = static_cast<float>(k);
                SDL_FRect f{b.x - d, b.y - d, b.w + 2 * d, b.h + 2 * d};
                SDL_RenderDrawRectF(renderer_, &f);
            }
            break;
        }
    }
}

void SdlDrawer::tint(SDL_Texture* t, Color c, bool opaque) {
    // Blending reads every covered pixel back; an opaque picture at full opacity needs none.
    SDL_BlendMode mode = opaque && c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    SDL_SetTextureColorMod(t, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(t, byte(c.a));
    SDL_SetTextureBlendMode(t, mode);
}

// A whole texture into `dst` (fitted: already snapped where it is drawn pixel for pixel).
void SdlDrawer::blit(SDL_Texture* tex, int texW, int texH, SDL_FRect dst, double angle,
                     SDL_RendererFlip flip) {
    bool exact = oneToOne({dst.x, dst.y, dst.w, dst.h}, texW, texH, static_cast<float>(angle));
    SDL_SetTextureScaleMode(tex, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (angle == 0 && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
    else
        SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, angle, nullptr, flip);
}

void SdlDrawer::drawNineSlice(const Resolved& tex, const DrawnTexture& drawn, const DrawRequest& r) {
    // Source margins in texture pixels, destination margins in screen pixels; when the box is
    // smaller than its two caps, the caps shrink together.
    const Rect& d = r.bounds;
    const float* m = r.margins;
    float sx = static_cast<float>(drawn.width) / tex.naturalW,
          sy = static_cast<float>(drawn.height) / tex.naturalH;
    float dl = m[0] * r.scale, dr = m[2] * r.scale, dt = m[1] * r.scale, db = m[3] * r.scale;
    if (dl + dr > d.w && dl + dr > 0) {
        float k = d.w / (dl + dr);
        dl *= k;
        dr *= k;
    }
    if (dt + db > d.h && dt + db > 0) {
        float k = d.h / (dt + db);
        dt *= k;
        db *= k;
    }
    float sxs[4] = {0, m[0] * sx, static_cast<float>(drawn.width) - m[2] * sx,
                    static_cast<float>(drawn.width)};
    float sys[4] = {0, m[1] * sy, static_cast<float>(drawn.height) - m[3] * sy,
                    static_cast<float>(drawn.height)};
    // The pieces meet on whole pixels, so none leaves a gap or overlaps its neighbour.
    float dxs[4] = {snap(d.x), snap(d.x + dl), snap(d.x + d.w - dr), snap(d.x + d.w)};
    float dys[4] = {snap(d.y), snap(d.y + dt), snap(d.y + d.h - db), snap(d.y + d.h)};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (dxs[col + 1] - dxs[col] <= 0 || dys[row + 1] - dys[row] <= 0) continue;
            if (sxs[col + 1] - sxs[col] <= 0 || sys[row + 1] - sys[row] <= 0) continue;
            SDL_Rect src{roundedTo<int>(sxs[col]), roundedTo<int>(sys[row]),
                         roundedTo<int>(sxs[col + 1] - sxs[col]), roundedTo<int>(sys[row + 1] - sys[row])};
            SDL_FRect dst{dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]};
            SDL_RenderCopyF(renderer_, tex.texture, &src, &dst);
        }
    }
}

}  // namespace engine
