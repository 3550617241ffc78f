/*
 * Draws one frame to an SDL renderer: the world's sprites and particles, then the interface, then
 * the screen fade. draw() runs render() twice: first dry, when the helpers mix what they would
 * draw into a hash, then for real if that hash differs from the last drawn frame's. Whatever is
 * sent to the renderer must therefore also be mixed in the dry pass, or a change in it goes
 * unnoticed. render() sets viewport_, area_ and the pending background before the methods that
 * read them. Pictures go through tint() and then blit() or drawNineSlice(), because SDL keeps
 * colour and blend mode on the texture.
 */
#include "engine/backends/sdl/SceneDrawer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/ScreenFade.h"
#include "engine/World.h"
#include "engine/backends/sdl/ImageCache.h"
#include "engine/backends/sdl/TextCache.h"
#include "engine/render/Render.h"

namespace engine {

namespace {

// Rounds to the nearest step rather than cutting off: 0.5 gives 127.5 and so 128.
Uint8 byte(float v) {
    return static_cast<Uint8>(std::lround(clamp01(v) * 255));
}

SDL_FRect frect(const Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

// What a button looks like while held, and while it cannot be pressed.
constexpr float kPressedShade = 0.75f;
// Multiplied into the image's own colour, alpha included: opaque white ends as light grey at half
// opacity, which tint() then blends.
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The Button on this object or the nearest one above it, for the image that shows it.
const Button* buttonOf(const Object& o) {
    return o.getComponent<Button>();
}

}  // namespace

// ImageCache cannot be copied, so the drawer works on the caller's cache, which must outlive it,
// as must the renderer.
SceneDrawer::SceneDrawer(SDL_Renderer* renderer, ImageCache& images, TextCache& text)
    : renderer_(renderer), images_(images), text_(text) {}

// Carries on from hash_, so order counts: the same two pictures drawn the other way round give
// another fingerprint. It reads raw bytes, so pass only types without padding, whose stray bytes
// would make equal values differ.
void SceneDrawer::mix(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;  // FNV-1a
}

// These settings stay on the texture until they are set again, and one texture may serve several
// objects in a frame, so this has to run before every copy.
void SceneDrawer::tint(SDL_Texture* t, Color c, bool opaque) {
    // Blending reads every covered pixel back; an opaque picture at full opacity needs none.
    SDL_BlendMode mode = opaque && c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    // The dry pass mixes the rounded bytes, not the floats, so a colour change too small to show
    // causes no redraw: alpha 0.500 and 0.501 both become 128.
    Uint8 rgba[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    if (dry_) {
        mix(&t, sizeof t);
        mix(rgba, sizeof rgba);
        mix(&mode, sizeof mode);
        return;
    }
    SDL_SetTextureColorMod(t, rgba[0], rgba[1], rgba[2]);
    SDL_SetTextureAlphaMod(t, rgba[3]);
    SDL_SetTextureBlendMode(t, mode);
}

// A whole texture into `dst`. Drawn pixel for pixel (snapped to whole pixels, nearest sampling)
// when it is already the drawn size: sharper, and far cheaper for a software rasteriser.
void SceneDrawer::blit(SDL_Texture* tex, int texW, int texH, SDL_FRect dst, double angle,
                       SDL_RendererFlip flip) {
    bool oneToOne = angle == 0 && std::abs(dst.w - static_cast<float>(texW)) <= 1.0f &&
                    std::abs(dst.h - static_cast<float>(texH)) <= 1.0f;
    if (oneToOne) {
        // Centres the texture in the box before rounding: a 100 pixel texture for a box at x 10
        // and 100.6 wide moves by 0.3 to 10.3, and lands on 10 with its own width of 100.
        dst = {std::round(dst.x + (dst.w - static_cast<float>(texW)) / 2),
               std::round(dst.y + (dst.h - static_cast<float>(texH)) / 2), static_cast<float>(texW),
               static_cast<float>(texH)};
    }
    // Mixed after the snapping above, so a pixel for pixel picture that moves by a fraction and
    // rounds to the same place leaves the fingerprint as it was.
    if (dry_) {
        mix(&tex, sizeof tex);
        mix(&dst, sizeof dst);
        mix(&angle, sizeof angle);
        mix(&flip, sizeof flip);
        return;
    }
    SDL_SetTextureScaleMode(tex, oneToOne ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    // The null centre in the second call makes SDL turn the picture about the middle of dst.
    if (angle == 0 && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
    else
        SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, angle, nullptr, flip);
}

// Fills m with the left, top, right and bottom margins in the image's own units. The name must
// match exactly; for other sprites m is left unset and the result is false, so the caller
// stretches the picture whole. The pressed button needs its own row because drawCanvases()
// switches to that name.
bool SceneDrawer::nineSliceMargins(const std::string& sprite, float m[4]) {
    struct Slice {
        const char* sprite;
        float l, t, r, b;
    };
    // The stretchable interface art: the caps and corners stay their own size.
    static constexpr Slice kSlices[] = {
        {"Sprites/UI/button", 48, 0, 48, 0},  {"Sprites/UI/button_pressed", 48, 0, 48, 0},
        {"Sprites/UI/panel", 48, 48, 48, 48}, {"Sprites/UI/panel_small", 48, 48, 48, 48},
        {"Sprites/UI/input", 24, 24, 24, 24}, {"Sprites/UI/toast", 36, 0, 36, 0},
    };
    for (const auto& s : kSlices) {
        if (sprite == s.sprite) {
            m[0] = s.l;
            m[1] = s.t;
            m[2] = s.r;
            m[3] = s.b;
            return true;
        }
    }
    return false;
}

// Canvas units to screen pixels; only the position takes the offset. With scale 0.5 and offset
// 100, x 200 and width 50 become x 200 and width 25.
Rect SceneDrawer::toScreen(const Rect& r) const {
    return {r.x * viewport_.scale + viewport_.offsetX, r.y * viewport_.scale + viewport_.offsetY,
            r.w * viewport_.scale, r.h * viewport_.scale};
}

// Returns false when the frame matched the last one and the real pass was skipped. With force it
// is drawn anyway, and its hash is still stored for the next comparison.
bool SceneDrawer::draw(const World& world, int pixelW, int pixelH, bool force) {
    // A pass that only fingerprints what would be drawn: an unchanged frame is not drawn again
    // (a hedgehog standing still costs next to nothing). Texture caches that changed count as a change.
    dry_ = true;
    hash_ = 14695981039346656037ull;
    render(world, pixelW, pixelH);
    // Textures are hashed by address, and a new one may get the address of one dropped, so the
    // generations go in too. They are read after the dry pass, which may itself make textures;
    // read earlier, those would show up only in the next frame's hash and draw it needlessly.
    uint64_t gens[2] = {images_.generation(), text_.generation()};
    mix(gens, sizeof gens);
    // The black bars are not mixed in render(), so the size they follow from is mixed here.
    mix(&pixelW, sizeof pixelW);
    mix(&pixelH, sizeof pixelH);
    // Must be cleared before the early return: drawGameOnly() calls render() without setting it
    // and would otherwise draw nothing.
    dry_ = false;
    if (!force && drawnOnce_ && hash_ == lastHash_) return false;
    lastHash_ = hash_;
    drawnOnce_ = true;
    render(world, pixelW, pixelH);
    return true;
}

// Leaves out the interface objects that ui::inNativeOverlay() picks; world, other canvases and
// fade are drawn as usual. There is no dry pass, so lastHash_ does not describe what is now on the
// target.
void SceneDrawer::drawGameOnly(const World& world, int pixelW, int pixelH) {
    gameOnly_ = true;
    render(world, pixelW, pixelH);
    gameOnly_ = false;
    drawnOnce_ = false;  // the next ordinary frame is drawn whatever its fingerprint
}

void SceneDrawer::render(const World& world, int pixelW, int pixelH) {
    viewport_ = ui::viewportFor(pixelW, pixelH);

    Rect area = toScreen({0, 0, kReferenceWidth, kReferenceHeight});
    SDL_Rect clip{static_cast<int>(std::floor(area.x)), static_cast<int>(std::floor(area.y)),
                  static_cast<int>(std::ceil(area.w)), static_cast<int>(std::ceil(area.h))};
    // Black bars beside or above the canvas; the canvas itself is painted over below, so the
    // frame is filled once rather than cleared first (filling pixels is what costs on software GL).
    if (!dry_) {
        // The bars lie outside the canvas, so a clip rectangle still in force would cut them off.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Top, bottom, left, right. The side bars span only the canvas height, so no pixel is
        // filled twice. For a 1000 x 500 target with the canvas at x 100 and 800 wide, the first
        // two have no height and are skipped, and the others cover 0 to 100 and 900 to 1000.
        SDL_Rect bars[4] = {{0, 0, pixelW, clip.y},
                            {0, clip.y + clip.h, pixelW, pixelH - clip.y - clip.h},
                            {0, clip.y, clip.x, clip.h},
                            {clip.x + clip.w, clip.y, pixelW - clip.x - clip.w, clip.h}};
        for (const SDL_Rect& b : bars)
            if (b.w > 0 && b.h > 0) SDL_RenderFillRect(renderer_, &b);
        SDL_RenderSetClipRect(renderer_, &clip);
    }
    Camera* cam = Camera::main(world);
    Color bg = cam ? cam->background : Color::black();
    // The canvas is not cleared beforehand, so a see-through background would let the former frame
    // show.
    bg.a = 1;
    // Only noted here: drawWorld() paints it before the first thing that needs it, or drops it
    // when an opaque sprite hides it.
    backgroundPending_ = true;
    background_ = bg;
    area_ = area;
    if (cam) drawWorld(world);
    // Catches the frames where there is no camera or nothing in the world was drawn; otherwise the
    // matter is settled and this does nothing. It has to come before the canvases, which it would
    // paint over.
    paintBackground();
    drawCanvases(world);

    Color fade = const_cast<World&>(world).screenFade().color();
    if (fade.a > 0) fillRect(area, fade);
    if (!dry_) SDL_RenderSetClipRect(renderer_, nullptr);
}

// The flag makes repeated calls harmless, so drawWorld() can call this for each particle.
void SceneDrawer::paintBackground() {
    if (!backgroundPending_) return;
    backgroundPending_ = false;
    fillRect(area_, background_);
}

void SceneDrawer::fillRect(const Rect& r, Color c) {
    if (c.a <= 0) return;
    if (dry_) {
        mix(&r, sizeof r);
        mix(&c, sizeof c);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    SDL_FRect f = frect(r);
    SDL_RenderFillRectF(renderer_, &f);
}

// The camera is used without a check, so call this only when Camera::main() finds one, as render()
// does.
void SceneDrawer::drawWorld(const World& world) {
    Camera* cam = Camera::main(world);
    // orthographicSize is half the height of the view in world units. With a size of 5 and a
    // reference height of 1000, one world unit is 100 canvas units, or 50 pixels at a viewport
    // scale of 0.5.
    float unitsPerWorld = kReferenceHeight / (2 * cam->orthographicSize);
    float pixelsPerWorld = unitsPerWorld * viewport_.scale;

    // Exactly one of the two pointers is set, which lets sprites and particle systems be sorted in
    // one list.
    struct Item {
        int order;
        const SpriteRenderer* sprite;
        const ParticleSystem* particles;
    };
    std::vector<Item> items;
    for (auto* s : world.findAll<SpriteRenderer>())
        if (s->enabled() && s->visible) items.push_back({s->sortingOrder, s, nullptr});
    for (auto* p : world.findAll<ParticleSystem>()) {
        if (!p->enabled() || p->particles().empty()) continue;
        auto* sr = p->object().getComponent<SpriteRenderer>();
        items.push_back({sr ? sr->sortingOrder : 0, nullptr, p});
    }
    // Stable, so items of equal order keep the order they were added in: particles come after
    // sprites and are drawn over them.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.order < b.order; });

    for (const Item& item : items) {
        if (const SpriteRenderer* s = item.sprite) {
            const Object& o = s->object();
            std::string path = s->sprite;
            if (auto* anim = o.getComponent<Animator>(); anim && anim->enabled()) {
                std::string frame = anim->currentSprite();
                if (!frame.empty()) path = frame;
            }
            const Transform& t = o.transform();
            Vec3 scale = t.lossyScale();
            // A negative scale mirrors the sprite; its size uses the absolute value and the
            // mirroring goes into flip below.
            float w = s->size.x * std::abs(scale.x) * pixelsPerWorld;
            float h = s->size.y * std::abs(scale.y) * pixelsPerWorld;
            if (w < 0.5f || h < 0.5f || s->color.a <= 0) continue;
            ImageTexture tex = images_.image(path, w, h);
            if (!tex) continue;
            Vec2 c = viewport_.toScreen(cam->worldToCanvas(t.position()));
            SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
            int flip = (scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
            // The camera's colour shows only where the world leaves gaps: an opaque picture over
            // the whole view (the home) makes painting it first unnecessary.
            bool coversView = dst.x <= area_.x + 0.5f && dst.y <= area_.y + 0.5f &&
                              dst.x + dst.w >= area_.x + area_.w - 0.5f &&
                              dst.y + dst.h >= area_.y + area_.h - 0.5f;
            if (backgroundPending_ && !(coversView && tex.opaque && s->color.a >= 1 && t.rotationZ() == 0))
                paintBackground();
            // Reached only once a texture was found: a missing picture leaves the background
            // pending for the next item.
            backgroundPending_ = false;
            tint(tex.texture, s->color, tex.opaque && flip == 0 && std::fmod(t.rotationZ(), 360.0f) == 0);
            // World angles turn anticlockwise with y up; the screen's y runs down.
            blit(tex.texture, tex.width, tex.height, dst, -t.rotationZ(),
                 static_cast<SDL_RendererFlip>(flip));
        } else {
            const ParticleSystem& ps = *item.particles;
            for (const auto& p : ps.particles()) {
                float size = p.size * pixelsPerWorld;
                // Fades a particle out evenly: at age 1.5 of 2 its alpha is multiplied by 0.25. A
                // lifetime of zero counts as over, which also avoids dividing by it.
                float life = p.lifetime > 0 ? clamp01(1 - p.age / p.lifetime) : 0;
                if (size < 0.5f || life <= 0) continue;
                // Particles are blended with what lies beneath them, so the background must be
                // there first.
                paintBackground();
                ImageTexture tex = images_.image(ps.sprite, size, size);
                Vec2 c = viewport_.toScreen(cam->worldToCanvas(p.position));
                Color col = ps.color;
                col.a *= life;
                if (!tex) continue;
                SDL_FRect dst{c.x - size / 2, c.y - size / 2, size, size};
                tint(tex.texture, col);
                blit(tex.texture, tex.width, tex.height, dst, -p.rotation);
            }
        }
    }
}

// Cuts the texture into three columns and three rows: corners keep their size, edges stretch one
// way and the middle both ways. The caller must have called tint(), and the natural size must not
// be zero, as it divides.
void SceneDrawer::drawNineSlice(const ImageTexture& tex, const Rect& d, const float m[4], float unitScale) {
    // Source margins in texture pixels, destination margins in screen pixels; when the box is
    // smaller than its two caps, the caps shrink together.
    float sx = static_cast<float>(tex.width) / tex.naturalW,
          sy = static_cast<float>(tex.height) / tex.naturalH;
    float dl = m[0] * unitScale, dr = m[2] * unitScale, dt = m[1] * unitScale, db = m[3] * unitScale;
    if (dl + dr > d.w && dl + dr > 0) {
        // A box 60 wide with two caps of 48 gives 0.625, so each cap becomes 30 and the middle
        // column has no width left.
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
            // Empty pieces are skipped. A sprite without top and bottom margins, such as the
            // button, is thus drawn as three pieces in one row.
            if (dxs[col + 1] - dxs[col] <= 0 || dys[row + 1] - dys[row] <= 0) continue;
            if (sxs[col + 1] - sxs[col] <= 0 || sys[row + 1] - sys[row] <= 0) continue;
            SDL_Rect src{static_cast<int>(std::lround(sxs[col])), static_cast<int>(std::lround(sys[row])),
                         static_cast<int>(std::lround(sxs[col + 1] - sxs[col])),
                         static_cast<int>(std::lround(sys[row + 1] - sys[row]))};
            SDL_FRect dst{dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]};
            // The texture itself is already in the hash through tint().
            if (dry_) {
                mix(&src, sizeof src);
                mix(&dst, sizeof dst);
            } else {
                SDL_RenderCopyF(renderer_, tex.texture, &src, &dst);
            }
        }
    }
}

// An empty sprite name means a plain rectangle of the colour. preserveAspect has no effect on
// sliced images, which always fill the box.
void SceneDrawer::drawImage(const std::string& sprite, const Rect& r, Color color, bool preserveAspect) {
    if (color.a <= 0 || r.w < 0.5f || r.h < 0.5f) return;
    if (sprite.empty()) {
        fillRect(r, color);
        return;
    }
    float margins[4];
    bool sliced = nineSliceMargins(sprite, margins);
    // A sliced image is rasterised at the canvas scale (its caps keep their size); others at the box.
    ImageTexture tex;
    if (sliced) {
        float w = 0, h = 0;
        if (!images_.naturalSize(sprite, w, h)) return;
        // The size asked for does not depend on the box, so a panel that grows or shrinks keeps
        // using the same texture.
        tex = images_.image(sprite, w * viewport_.scale, h * viewport_.scale);
    } else {
        tex = images_.image(sprite, r.w, r.h);
    }
    if (!tex) return;
    tint(tex.texture, color, tex.opaque && !sliced && !preserveAspect);
    if (sliced) {
        drawNineSlice(tex, r, margins, viewport_.scale);
        return;
    }
    Rect dst = r;
    if (preserveAspect && tex.naturalW > 0 && tex.naturalH > 0) {
        // The smaller ratio fits the whole image in: a 50 x 50 image in a 200 x 100 box gets 2, so
        // it is drawn 100 x 100 with 50 free on either side.
        float k = std::min(r.w / tex.naturalW, r.h / tex.naturalH);
        dst = {r.x + (r.w - tex.naturalW * k) / 2, r.y + (r.h - tex.naturalH * k) / 2, tex.naturalW * k,
               tex.naturalH * k};
    }
    blit(tex.texture, tex.width, tex.height, frect(dst));
}

void SceneDrawer::drawText(const Text& t, const Rect& r, float scale, float alpha) {
    // The lower limit on scale also keeps the division for the wrap width away from zero.
    if (t.text.empty() || t.color.a * alpha <= 0 || scale <= 0.01f) return;
    // Rendered at the unscaled size and wrapped at the unscaled width, then drawn scaled, so a
    // panel scaling in does not re-render its labels every frame.
    int pixelSize = static_cast<int>(std::lround(t.fontSize * viewport_.scale));
    // The box is already scaled, so dividing gives the full-size width: 150 pixels at scale 0.5
    // wrap at 300, and the line breaks hold while the panel scales.
    int wrap = static_cast<int>(std::floor(r.w / scale));
    int align = t.align == TextAlign::Left ? 0 : t.align == TextAlign::Right ? 2 : 1;
    TextTexture tex = text_.render(t.font, pixelSize, t.bold, t.text, std::max(wrap, 1), align);
    if (!tex) return;
    float w = static_cast<float>(tex.width) * scale, h = static_cast<float>(tex.height) * scale;
    float x = t.align == TextAlign::Left    ? r.x
              : t.align == TextAlign::Right ? r.x + r.w - w
                                            : r.x + (r.w - w) / 2;
    // Text taller than its box is not cut here: centred, 60 pixels of text in a box of 40 start 10
    // above it.
    float y = t.valign == TextVAlign::Top      ? r.y
              : t.valign == TextVAlign::Bottom ? r.y + r.h - h
                                               : r.y + (r.h - h) / 2;
    Color c = t.color;
    c.a *= alpha;
    tint(tex.texture, c);
    blit(tex.texture, tex.width, tex.height, {x, y, w, h});
}

// Draws objects in the order ui::drawOrder() gives, later ones on top. Each must have a UIRect,
// which is used without a check. Within an object the image comes first, then the raw picture, the
// texts and the focus frame.
void SceneDrawer::drawCanvases(const World& world) {
    for (Object* o : ui::drawOrder(world)) {
        if (gameOnly_ && ui::inNativeOverlay(*o)) continue;
        float alpha = ui::groupAlpha(*o);
        if (alpha <= 0) continue;
        auto* rect = o->getComponent<UIRect>();
        Rect canvasRect = rect->rect();
        Rect r = toScreen(canvasRect);
        Rect layout = rect->layoutRect();
        // How far the object is scaled from its layout size: a layout width of 400 shown at 200
        // gives 0.5. Height stands in when the width is zero, and 1 when both are.
        float scale = layout.w > 0 ? canvasRect.w / layout.w : (layout.h > 0 ? canvasRect.h / layout.h : 1);

        if (auto* img = o->getComponent<Image>(); img && img->enabled()) {
            Color c = img->color;
            std::string sprite = img->sprite;
            if (const Button* b = buttonOf(*o); b && b->enabled()) {
                // Being disabled wins over being held, so such a button never shows its pressed
                // look.
                if (!b->interactable || !ui::groupInteractable(*o)) {
                    c = times(c, kDisabledTint);
                } else if (b->pressed) {
                    // The art's own pressed look where there is one, else a darker shade.
                    if (!sprite.empty() && images_.exists(sprite + "_pressed"))
                        sprite += "_pressed";
                    else
                        c = {c.r * kPressedShade, c.g * kPressedShade, c.b * kPressedShade, c.a};
                }
            }
            c.a *= alpha;
            drawImage(sprite, r, c, img->preserveAspect);
        }
        if (auto* raw = o->getComponent<RawImage>(); raw && raw->enabled() && raw->texture) {
            // Kept by object and version, so new bytes under an unchanged textureVersion would not
            // replace the texture.
            ImageTexture tex = images_.picture(o->id(), raw->textureVersion, *raw->texture);
            Color c = raw->color;
            c.a *= alpha;
            if (tex && c.a > 0) {
                tint(tex.texture, c);
                blit(tex.texture, tex.width, tex.height, frect(r));
            }
        }
        for (auto* t : o->getComponents<Text>())
            if (t->enabled()) drawText(*t, r, scale, alpha);
        if (auto* field = o->getComponent<InputField>(); field && field->enabled() && field->focused) {
            // The field being typed into gets a frame.
            if (dry_) {
                // The frame follows from the box and alpha alone, so these two stand for it. The
                // continue skips the rest of the loop body, so a step added after this block would
                // be missing from the fingerprint.
                mix(&r, sizeof r);
                mix(&alpha, sizeof alpha);
                continue;
            }
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, 240, 140, 60, byte(alpha));
            // Three outlines, each one pixel further out, make a thicker frame that grows away
            // from the field: a width of 100 gives 100, 102 and 104.
            for (int i = 0; i < 3; ++i) {
                SDL_FRect f{r.x - static_cast<float>(i), r.y - static_cast<float>(i), r.w + 2.0f * i,
                            r.h + 2.0f * i};
                SDL_RenderDrawRectF(renderer_, &f);
            }
        }
    }
}

}  // namespace engine
