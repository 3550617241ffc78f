#include "engine/backends/sdl/SdlDrawer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/backends/sdl/ImageCache.h"
#include "engine/backends/sdl/TextCache.h"

namespace engine {

namespace {

using Kind = DrawRequest::Kind;

Uint8 byte(float v) {
    return static_cast<Uint8>(std::lround(clamp01(v) * 255));
}

SDL_FRect frect(const Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

uint64_t mix(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;  // FNV-1a
    return h;
}

}  // namespace

SdlDrawer::SdlDrawer(SDL_Renderer* renderer, ImageCache& images, TextCache& text)
    : renderer_(renderer), images_(images), text_(text) {}

bool SdlDrawer::draw(const World& world, int pixelW, int pixelH, bool force) {
    scene_.build(world, pixelW, pixelH, list_);
    resolve();
    // Textures that were made or dropped count as a change, as does the screen's size.
    uint64_t hash = list_.fingerprint();
    uint64_t extra[2] = {images_.generation(), text_.generation()};
    hash = mix(hash, extra, sizeof extra);
    int size[2] = {pixelW, pixelH};
    hash = mix(hash, size, sizeof size);
    if (!force && drawnOnce_ && hash == lastHash_) return false;
    lastHash_ = hash;
    drawnOnce_ = true;
    replay();
    return true;
}

void SdlDrawer::drawGameOnly(const World& world, int pixelW, int pixelH) {
    scene_.build(world, pixelW, pixelH, list_, true);
    resolve();
    replay();
    drawnOnce_ = false;  // the next ordinary frame is drawn whatever its fingerprint
}

void SdlDrawer::resolve() {
    resolved_.assign(list_.size(), Resolved{});
    textFits_.clear();
    for (size_t i = 0; i < list_.size(); ++i) {
        DrawRequest& r = list_[i];
        Resolved& out = resolved_[i];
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
                if (r.bytes) tex = images_.picture(r.owner, r.version, *r.bytes);
                break;
            case Kind::Text: {
                // A text too big for its box (a longer language, a long name) shrinks a step at a
                // time down to a minimum size; wrapping keeps to the box's width. What still does
                // not fit is cut at the box, so it never runs over its panel or another text.
                const Rect box = r.bounds;
                int pixels = r.fontPixels;
                const int minimum = std::max(kMinTextPixels, static_cast<int>(std::lround(r.fontPixels * kMinTextShrink)));
                TextTexture t = text_.render(r.path, pixels, r.bold, r.text, r.wrapWidth, r.align);
                auto tooBig = [&] {
                    return t.texture && (static_cast<float>(t.width) * r.scale > box.w + 0.5f ||
                                         static_cast<float>(t.height) * r.scale > box.h + 0.5f);
                };
                while (tooBig() && pixels > minimum) {
                    pixels = std::max(minimum, pixels - std::max(1, pixels / 12));
                    t = text_.render(r.path, pixels, r.bold, r.text, r.wrapWidth, r.align);
                }
                bool cut = tooBig();
                out = {t.texture, t.width, t.height, 0, 0, false};
                if (out.texture) fit(r, out);
                if (cut) {
                    Rect c = r.clip.w > 0 ? r.clip : box;
                    float x0 = std::max(c.x, std::floor(box.x)), y0 = std::max(c.y, std::floor(box.y));
                    float x1 = std::min(c.x + c.w, std::ceil(box.x + box.w)),
                          y1 = std::min(c.y + c.h, std::ceil(box.y + box.h));
                    r.clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
                }
                if (!r.text.empty()) textFits_.push_back({r.text, box, r.bounds, r.fontPixels, pixels, cut});
                continue;
            }
            case Kind::Fill:
            case Kind::Outline:
                continue;
        }
        out = {tex.texture, tex.width, tex.height, tex.naturalW, tex.naturalH, tex.opaque};
        if (out.texture) fit(r, out);
    }
}

namespace {

// Drawn pixel for pixel (snapped to whole pixels, nearest sampling) when the texture is already
// the drawn size: sharper, and far cheaper for a software rasteriser.
bool oneToOne(const Rect& dst, int texW, int texH, float angle) {
    return angle == 0 && std::abs(dst.w - static_cast<float>(texW)) <= 1.0f &&
           std::abs(dst.h - static_cast<float>(texH)) <= 1.0f;
}

}  // namespace

void SdlDrawer::fit(DrawRequest& r, const Resolved& tex) {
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
            float w = static_cast<float>(tex.width) * r.scale, h = static_cast<float>(tex.height) * r.scale;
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
    if (oneToOne(r.bounds, tex.width, tex.height, r.angle)) {
        const Rect& b = r.bounds;
        auto w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
        r.bounds = {std::round(b.x + (b.w - w) / 2), std::round(b.y + (b.h - h) / 2), w, h};
    }
}

void SdlDrawer::setClip(const Rect& clip) {
    bool clipped = clip.w > 0 && clip.h > 0;
    if (clipped == clipped_ &&
        (!clipped || (clip.x == clip_.x && clip.y == clip_.y && clip.w == clip_.w && clip.h == clip_.h)))
        return;
    clipped_ = clipped;
    clip_ = clip;
    if (!clipped) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect r{static_cast<int>(clip.x), static_cast<int>(clip.y), static_cast<int>(clip.w),
               static_cast<int>(clip.h)};
    SDL_RenderSetClipRect(renderer_, &r);
}

void SdlDrawer::replay() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
    const auto& requests = list_.requests();
    for (size_t i = 0; i < requests.size(); ++i) {
        const DrawRequest& r = requests[i];
        const Resolved& tex = resolved_[i];
        setClip(r.clip);
        switch (r.kind) {
            case Kind::Fill: {
                if (r.color.a <= 0) break;
                if (r.background && i + 1 < requests.size()) {
                    // An opaque picture over the whole view hides the background: no need to paint it.
                    const DrawRequest& next = requests[i + 1];
                    const Resolved& nextTex = resolved_[i + 1];
                    if (next.kind == Kind::Image && next.hidesBackground && nextTex.texture && nextTex.opaque)
                        break;
                }
                SDL_SetRenderDrawBlendMode(renderer_,
                                           r.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer_, byte(r.color.r), byte(r.color.g), byte(r.color.b),
                                       byte(r.color.a));
                SDL_FRect f = frect(r.bounds);
                SDL_RenderFillRectF(renderer_, &f);
                break;
            }
            case Kind::Image: {
                if (!tex.texture) break;
                tint(tex.texture, r.color, tex.opaque && r.mayBeOpaque);
                int flip = (r.flipX ? SDL_FLIP_HORIZONTAL : 0) | (r.flipY ? SDL_FLIP_VERTICAL : 0);
                blit(tex.texture, tex.width, tex.height, frect(r.bounds), r.angle,
                     static_cast<SDL_RendererFlip>(flip));
                break;
            }
            case Kind::NineSlice:
                if (!tex.texture) break;
                tint(tex.texture, r.color);
                drawNineSlice(tex, r);
                break;
            case Kind::Picture:
                if (!tex.texture) break;
                tint(tex.texture, r.color);
                blit(tex.texture, tex.width, tex.height, frect(r.bounds));
                break;
            case Kind::Text:
                if (!tex.texture) break;
                if (r.plate.a > 0) {
                    SDL_SetRenderDrawBlendMode(renderer_, r.plate.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(renderer_, byte(r.plate.r), byte(r.plate.g), byte(r.plate.b),
                                           byte(r.plate.a));
                    const float p = r.platePad;
                    SDL_FRect f{r.bounds.x - p, r.bounds.y - p, r.bounds.w + 2 * p, r.bounds.h + 2 * p};
                    SDL_RenderFillRectF(renderer_, &f);
                }
                tint(tex.texture, r.color);  // placed when it was fitted
                blit(tex.texture, tex.width, tex.height, frect(r.bounds));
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
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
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

void SdlDrawer::drawNineSlice(const Resolved& tex, const DrawRequest& r) {
    // Source margins in texture pixels, destination margins in screen pixels; when the box is
    // smaller than its two caps, the caps shrink together.
    const Rect& d = r.bounds;
    const float* m = r.margins;
    float sx = static_cast<float>(tex.width) / tex.naturalW,
          sy = static_cast<float>(tex.height) / tex.naturalH;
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
    float sxs[4] = {0, m[0] * sx, static_cast<float>(tex.width) - m[2] * sx, static_cast<float>(tex.width)};
    float sys[4] = {0, m[1] * sy, static_cast<float>(tex.height) - m[3] * sy, static_cast<float>(tex.height)};
    float dxs[4] = {d.x, d.x + dl, d.x + d.w - dr, d.x + d.w};
    float dys[4] = {d.y, d.y + dt, d.y + d.h - db, d.y + d.h};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (dxs[col + 1] - dxs[col] <= 0 || dys[row + 1] - dys[row] <= 0) continue;
            if (sxs[col + 1] - sxs[col] <= 0 || sys[row + 1] - sys[row] <= 0) continue;
            SDL_Rect src{static_cast<int>(std::lround(sxs[col])), static_cast<int>(std::lround(sys[row])),
                         static_cast<int>(std::lround(sxs[col + 1] - sxs[col])),
                         static_cast<int>(std::lround(sys[row + 1] - sys[row]))};
            SDL_FRect dst{dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]};
            SDL_RenderCopyF(renderer_, tex.texture, &src, &dst);
        }
    }
}

}  // namespace engine
