#include "engine/render/SceneDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/CheckedCast.h"
#include "engine/PlayerSettings.h"
#include "engine/Resources.h"
#include "engine/ScreenFade.h"
#include "engine/World.h"
#include "engine/render/Render.h"
#include "engine/ui/KeyboardFocus.h"

namespace engine {

namespace {

using Kind = DrawRequest::Kind;

// What a button looks like while held, and while it cannot be pressed.
constexpr float kPressedShade = 0.75f;
// Multiplied into the image's own colour: an opaque white button turns 0.78 grey at half opacity.
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
// The frame around the field being typed into.
constexpr Color kFocusFrame{240 / 255.0f, 140 / 255.0f, 60 / 255.0f, 1};
// Used as it stands, while the focus ring's widths grow with the viewport scale.
constexpr int kFocusFrameThickness = 3;
// The keyboard's focus ring: near-black blue around white.
constexpr Color kFocusRingDark{0.05f, 0.12f, 0.45f, 1};
constexpr Color kFocusRingLight{1, 1, 1, 1};

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A text too big for its box shrinks, but not below this share of its size.
constexpr float kTextShrinkFloor = 0.6f;

// High contrast keeps each text's own hue but at full strength, on a plate of the game's cream (or
// of its dark brown, under a light text) with a dark rim: dark text at least 15:1 to its plate.
constexpr Color kPlateLight{1.0f, 0.976f, 0.94f, 0.96f};
constexpr Color kPlateDark{0.2f, 0.14f, 0.11f, 0.94f};
constexpr float kDarkTextTop = 0.12f;   // the strongest channel of a darkened text
constexpr float kLightTextKeep = 0.1f;  // how much of a light text's distance to white is left

float luminanceOf(Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// A text darker than this is made darker still; a lighter one (white on a coloured button) lighter.
// Mid greys (a hint on a cream card) count as dark: lightened, they would vanish into the card.
bool isDarkText(Color c) {
    return luminanceOf(c) < 0.62f;
}

Color strongText(Color c) {
    if (isDarkText(c)) {
        float top = std::max({c.r, c.g, c.b, kDarkTextTop});
        float k = kDarkTextTop / top;
        return {c.r * k, c.g * k, c.b * k, c.a};
    }
    return {1 - (1 - c.r) * kLightTextKeep, 1 - (1 - c.g) * kLightTextKeep, 1 - (1 - c.b) * kLightTextKeep,
            c.a};
}

// The box grown by the player's text size (at most `maxGrow` along each axis), about the edge or
// centre its alignment keeps.
Rect grownBox(const Text& t, const Rect& r, float textScale) {
    if (textScale <= 1) return r;
    float gx = std::clamp(t.maxGrow.x, 1.0f, textScale), gy = std::clamp(t.maxGrow.y, 1.0f, textScale);
    float w = r.w * gx, h = r.h * gy;
    float x = t.align == TextAlign::Left    ? r.x
              : t.align == TextAlign::Right ? r.x + r.w - w
                                            : r.x + (r.w - w) / 2;
    float y = t.valign == TextVAlign::Top      ? r.y
              : t.valign == TextVAlign::Bottom ? r.y + r.h - h
                                               : r.y + (r.h - h) / 2;
    return {x, y, w, h};
}

}  // namespace

// Scales first, then shifts by the letterbox offset of the current viewport_. At scale 2 and
// offsetX 100, x 10 and width 50 become x 120 and width 100.
Rect SceneDrawer::toScreen(const Rect& r) const {
    return {r.x * viewport_.scale + viewport_.offsetX, r.y * viewport_.scale + viewport_.offsetY,
            r.w * viewport_.scale, r.h * viewport_.scale};
}

// Remembers misses as well as hits, and build does not clear them, so an image that appears later
// goes unnoticed by this drawer.
bool SceneDrawer::imageExists(const World& world, const std::string& path) {
    auto it = exists_.find(path);
    if (it == exists_.end()) {
        const Resources* resources = world.services().resources;
        it = exists_.emplace(path, resources && resources->findImage(path).has_value()).first;
    }
    return it->second;
}

void SceneDrawer::build(const World& world, int pixelW, int pixelH, DrawList& out, bool gameOnly) {
    out.clear();
    layout_.clear();
    out_ = &out;
    gameOnly_ = gameOnly;
    Vec2 canvas = world.canvasSettings().referenceSize;
    // The game above the phone's bottom strip (its banner), the phone's overlays on the whole screen.
    viewport_ = ui::viewportFor(pixelW, pixelH, canvas);
    // toScreen reads viewport_, so the overlay rectangle must be worked out before viewport_
    // changes to the game's below.
    Rect full = toScreen({0, 0, canvas.x, canvas.y});
    overlayViewport_ = viewport_;
    overlayClip_ = {std::floor(full.x), std::floor(full.y), std::ceil(full.w), std::ceil(full.h)};
    viewport_ = ui::gameViewportFor(pixelW, pixelH, world.canvasSettings());
    gameViewport_ = viewport_;
    textScale_ = static_cast<float>(player_settings::textScale(world));
    highContrast_ = player_settings::flag(world, player_settings::kHighContrast, false);
    reducedMotion_ = player_settings::flag(world, player_settings::kReducedMotion, false);

    area_ = toScreen({0, 0, canvas.x, canvas.y});
    // Origin rounds down and size rounds up, each on its own: x 10.5 with width 100.2 gives 10 and
    // 101.
    clip_ = {std::floor(area_.x), std::floor(area_.y), std::ceil(area_.w), std::ceil(area_.h)};
    gameClip_ = clip_;
    // Black bars beside or above the canvas; the canvas itself is painted over below, so the
    // frame is filled once rather than cleared first (filling pixels is what costs on software GL).
    auto w = static_cast<float>(pixelW), h = static_cast<float>(pixelH);
    const Rect& c = clip_;
    // The upper and lower bars take the full width and the side bars just the clip's height, so
    // none overlap. On a 1000 x 500 screen with the clip at x 250, width 500, full height, two
    // side bars of 250 remain and the empty ones are skipped. They lie outside clip_, so it is not
    // passed for them.
    Rect bars[4] = {{0, 0, w, c.y},
                    {0, c.y + c.h, w, h - c.y - c.h},
                    {0, c.y, c.x, c.h},
                    {c.x + c.w, c.y, w - c.x - c.w, c.h}};
    for (const Rect& b : bars)
        if (b.w > 0 && b.h > 0) out.add(Kind::Fill, b, Color::black(), Rect{});

    Camera* cam = Camera::main(world);
    background_ = cam ? cam->background : Color::black();
    // Forced opaque because nothing else has painted the canvas area underneath.
    background_.a = 1;
    backgroundPending_ = true;
    if (cam) addWorld(world);
    // Does nothing if a sprite or particle already brought the background in; otherwise the
    // canvases would have no fill beneath them.
    addPendingBackground();
    addCanvases(world);
    addFocusRing(world);

    // With reduced motion the fade's overlay is left out: the change under it shows at once.
    Color fade = const_cast<World&>(world).screenFade().color();
    // Added last, so the fade covers the canvases and the focus ring too.
    if (fade.a > 0 && !reducedMotion_) addFill(area_, fade);
    out_ = nullptr;
}

// Puts the camera's colour in the list at most once per build, before the first thing drawn over
// it. The mark lets that fill be told apart from ordinary ones.
void SceneDrawer::addPendingBackground() {
    if (!backgroundPending_) return;
    backgroundPending_ = false;
    out_->add(Kind::Fill, area_, background_, clip_).background = true;
}

void SceneDrawer::addFill(const Rect& r, Color c) {
    if (c.a <= 0) return;
    out_->add(Kind::Fill, r, c, clip_);
}

// Needs a main camera, which is used without a null check; build calls this only after finding
// one.
void SceneDrawer::addWorld(const World& world) {
    Camera* cam = Camera::main(world);
    // The visible height is twice orthographicSize. With a reference height of 1920 and size 5, a
    // world unit is 192 canvas units, or 96 pixels at viewport scale 0.5.
    float unitsPerWorld = world.canvasSettings().referenceSize.y / (2 * cam->orthographicSize);
    float pixelsPerWorld = unitsPerWorld * viewport_.scale;

    // Exactly one of the two pointers is set. Sharing one list lets sprites and emitters be sorted
    // against each other.
    struct Item {
        int order;
        const SpriteRenderer* sprite;
        const ParticleSystem* particles;
    };
    std::vector<Item> items;
    for (auto* s : world.findAll<SpriteRenderer>())
        if (s->enabled() && s->visible) items.push_back({s->sortingOrder, s, nullptr});
    for (auto* p : world.findAll<ParticleSystem>()) {
        if (!p->enabled() || p->particles().empty() || p->sprite.empty()) continue;
        // An emitter takes its order from the sprite on the same object, even a hidden one, and
        // falls back to 0.
        auto* sr = p->object().getComponent<SpriteRenderer>();
        items.push_back({sr ? sr->sortingOrder : 0, nullptr, p});
    }
    // Stability matters: sprites were collected first, so at equal order an emitter's particles
    // land on top of its own sprite.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.order < b.order; });

    for (const Item& item : items) {
        if (const SpriteRenderer* s = item.sprite) {
            const Object& o = s->object();
            std::string path = s->sprite;
            if (auto* anim = o.getComponent<Animator>(); anim && anim->enabled()) {
                std::string frame = anim->currentSprite();
                // An animator without sprite frames returns an empty path, and the renderer's own
                // sprite stays. The size comes from the renderer in both cases.
                if (!frame.empty()) path = frame;
            }
            const Transform& t = o.transform();
            Vec3 scale = t.lossyScale();
            // A negative scale mirrors the picture through the flip flags below, so the size uses
            // its absolute value.
            float w = s->size.x * std::abs(scale.x) * pixelsPerWorld;
            float h = s->size.y * std::abs(scale.y) * pixelsPerWorld;
            if (w < 0.5f || h < 0.5f || s->color.a <= 0) continue;
            Vec2 c = viewport_.toScreen(cam->worldToCanvas(t.position()));
            Rect dst{c.x - w / 2, c.y - h / 2, w, h};
            bool flipX = scale.x < 0, flipY = scale.y < 0;
            // The camera's colour shows only where the world leaves gaps: an opaque picture over
            // the whole view (the home) makes painting it first unnecessary.
            bool coversView = dst.x <= area_.x + 0.5f && dst.y <= area_.y + 0.5f &&
                              dst.x + dst.w >= area_.x + area_.w - 0.5f &&
                              dst.y + dst.h >= area_.y + area_.h - 0.5f;
            addPendingBackground();
            DrawRequest& r = out_->add(Kind::Image, dst, s->color, clip_);
            r.path = std::move(path);
            r.pixelSize = {w, h};
            // World angles turn anticlockwise with y up; the screen's y runs down.
            r.angle = -t.rotationZ();
            r.flipX = flipX;
            r.flipY = flipY;
            // Whole turns count as unrotated: 720 degrees leaves remainder 0, 90 leaves 90.
            r.mayBeOpaque = !flipX && !flipY && std::fmod(t.rotationZ(), 360.0f) == 0;
            // Only placement, tint and rotation are judged here, not the image's own transparency.
            // The background fill therefore stays in the list, and this flag marks it as
            // coverable.
            r.hidesBackground = coversView && s->color.a >= 1 && t.rotationZ() == 0;
        } else {
            const ParticleSystem& ps = *item.particles;
            for (const auto& p : ps.particles()) {
                float size = p.size * pixelsPerWorld;
                // Opacity falls evenly with age: lifetime 0.6 at age 0.45 leaves 0.25. A lifetime
                // of zero or less counts as dead, which also avoids dividing by zero.
                float life = p.lifetime > 0 ? clamp01(1 - p.age / p.lifetime) : 0;
                if (size < 0.5f || life <= 0) continue;
                addPendingBackground();
                Vec2 c = viewport_.toScreen(cam->worldToCanvas(p.position));
                Color col = ps.color;
                col.a *= life;
                DrawRequest& r =
                    out_->add(Kind::Image, {c.x - size / 2, c.y - size / 2, size, size}, col, clip_);
                r.path = ps.sprite;
                r.pixelSize = {size, size};
                r.angle = -p.rotation;
            }
        }
    }
}

void SceneDrawer::addImage(const World& world, const std::string& sprite, const Rect& r, Color color,
                           bool preserveAspect) {
    if (color.a <= 0 || r.w < 0.5f || r.h < 0.5f) return;
    if (sprite.empty()) {
        addFill(r, color);
        return;
    }
    const CanvasSettings::NineSlice* m = world.canvasSettings().nineSlice(sprite);
    // A high-contrast variant is sliced as the art it strengthens.
    if (!m && sprite.size() > 3 && sprite.compare(sprite.size() - 3, 3, "_hc") == 0)
        m = world.canvasSettings().nineSlice(sprite.substr(0, sprite.size() - 3));
    if (m) {
        // Rasterised at the canvas scale (its caps keep their size), then stretched over the box.
        DrawRequest& req = out_->add(Kind::NineSlice, r, color, clip_);
        req.path = sprite;
        req.margins[0] = m->left;
        req.margins[1] = m->top;
        req.margins[2] = m->right;
        req.margins[3] = m->bottom;
        req.scale = viewport_.scale;
        return;
    }
    DrawRequest& req = out_->add(Kind::Image, r, color, clip_);
    req.path = sprite;
    req.pixelSize = {r.w, r.h};
    req.preserveAspect = preserveAspect;
    req.mayBeOpaque = !preserveAspect;
}

bool SceneDrawer::onSurface(const Object& o, const Rect& canvasRect) {
    const float cx = canvasRect.x + canvasRect.w / 2, cy = canvasRect.y + canvasRect.h / 2;
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        const Object& a = t->object();
        auto* img = a.getComponent<Image>();
        auto* rect = a.getComponent<UIRect>();
        // A mostly opaque picture under the text: a card, a button, the display's plate, a ribbon.
        if (img && rect && img->enabled() && img->color.a > 0.5f && !img->sprite.empty() &&
            layout_.rect(*rect).contains({cx, cy}))
            return true;
    }
    return false;
}

void SceneDrawer::addText(const World& world, const Text& t, const Rect& r, const Rect& canvasRect,
                          float scale, float alpha) {
    if (t.text.empty() || t.color.a * alpha <= 0 || scale <= 0.01f) return;
    const CanvasSettings& canvas = world.canvasSettings();
    Color c = t.color;
    c.a *= alpha;
    if (highContrast_) c = strongText(c);
    // The player's text size enlarges every text, and its box with it (as far as the text lets it);
    // the drawer's fitting keeps the text to that box.
    const Rect box = grownBox(t, r, textScale_);
    DrawRequest& req = out_->add(Kind::Text, box, c, clip_);
    // A text on art of its own (a card, a button) reads well once it is strong; one over the scene
    // (a caption under a button, a line over the home) gets a plate.
    if (highContrast_ && !onSurface(t.object(), canvasRect)) {
        Color plate = isDarkText(t.color) ? kPlateLight : kPlateDark;
        plate.a *= alpha;
        req.plate = plate;
        req.platePad = 2 * viewport_.scale * scale;
        req.platePadX = 9 * viewport_.scale * scale;
        if (const CanvasSettings::NineSlice* m = canvas.nineSlice(canvas.textPlate)) {
            req.platePath = canvas.textPlate;
            req.margins[0] = m->left;
            req.margins[1] = m->top;
            req.margins[2] = m->right;
            req.margins[3] = m->bottom;
            req.plateScale = viewport_.scale * scale;
        }
    }
    req.path = t.font.empty() ? canvas.defaultFont : t.font;
    req.text = t.text;
    req.language = canvas.textLanguage;
    // Rendered at the unscaled size and wrapped at the unscaled width, then drawn scaled, so a
    // panel scaling in does not re-render its labels every frame.
    const float size = t.fontSize * textScale_;
    req.fontPixels = roundedTo<int>(size * viewport_.scale);
    // It may shrink to fit, but never below the game's smallest text size (or its own, if smaller)
    // nor below a share of its ordinary size: a text that fits at 100% fits at any larger size.
    // The share rounds down to whole pixels (so it is never above what the drawer's own floor
    // allows), the game's smallest size to the nearest pixel.
    const int share = floorTo<int>(t.fontSize * kTextShrinkFloor * viewport_.scale);
    const int smallest = roundedTo<int>(canvas.minTextSize * viewport_.scale);
    req.minPixels = std::max(1, std::min(req.fontPixels, std::max(smallest, share)));
    req.unitPixels = viewport_.scale * scale;
    req.wrapWidth = std::max(floorTo<int>(box.w / scale), 1);
    req.scale = scale;
    req.align = t.align == TextAlign::Left ? 0 : t.align == TextAlign::Right ? 2 : 1;
    req.valign = t.valign == TextVAlign::Top ? 0 : t.valign == TextVAlign::Bottom ? 2 : 1;
    req.bold = t.bold;
}

void SceneDrawer::addFocusRing(const World& world) {
    Object* focused = ui::shownFocus(const_cast<World&>(world));
    if (!focused || (gameOnly_ && ui::inNativeOverlay(*focused))) return;
    auto* rect = focused->getComponent<UIRect>();
    if (!rect) return;
    const bool native = ui::inNativeOverlay(*focused);
    viewport_ = native ? overlayViewport_ : gameViewport_;
    clip_ = native ? overlayClip_ : gameClip_;
    // A light ring inside a dark one, so it shows on light and dark art alike.
    Rect r = toScreen(layout_.rect(*rect));
    const float gap = 2 * viewport_.scale;
    Rect outer{r.x - gap, r.y - gap, r.w + 2 * gap, r.h + 2 * gap};
    const int light = std::max(2, roundedTo<int>(2 * viewport_.scale));
    const int dark = std::max(3, roundedTo<int>(4 * viewport_.scale));
    out_->add(Kind::Outline, r, kFocusRingLight, clip_).thickness = light;
    out_->add(Kind::Outline, {outer.x - light, outer.y - light, outer.w + 2 * light, outer.h + 2 * light},
              kFocusRingDark, clip_)
        .thickness = dark;
}

void SceneDrawer::addCanvases(const World& world) {
    ui::drawOrder(world, drawn_);
    for (const ui::DrawnObject& d : drawn_) {
        Object* o = d.object;
        bool native = d.nativeOverlay;
        if (gameOnly_ && native) continue;
        viewport_ = native ? overlayViewport_ : gameViewport_;
        clip_ = native ? overlayClip_ : gameClip_;
        float alpha = d.alpha;
        if (alpha <= 0) continue;
        Rect canvasRect = d.rect;
        Rect r = toScreen(canvasRect);
        Rect layout = d.layoutRect;
        float scale = layout.w > 0 ? canvasRect.w / layout.w : (layout.h > 0 ? canvasRect.h / layout.h : 1);

        if (auto* img = o->getComponent<Image>(); img && img->enabled()) {
            Color c = img->color;
            const std::string* sprite = &img->sprite;
            std::string pressedSprite;
            if (const Button* b = o->getComponent<Button>(); b && b->enabled()) {
                if (!b->interactable || !ui::groupInteractable(*o)) {
                    c = times(c, kDisabledTint);
                } else if (b->pressed) {
                    // The art's own pressed look where there is one, else a darker shade.
                    if (!sprite->empty() && imageExists(world, pressedSprite = *sprite + "_pressed"))
                        sprite = &pressedSprite;
                    else
                        c = {c.r * kPressedShade, c.g * kPressedShade, c.b * kPressedShade, c.a};
                }
            }
            // High contrast: the art's own variant with stronger outlines, where it has one.
            std::string contrastSprite;
            if (highContrast_ && !sprite->empty() && imageExists(world, contrastSprite = *sprite + "_hc"))
                sprite = &contrastSprite;
            c.a *= alpha;
            addImage(world, *sprite, r, c, img->preserveAspect);
        }
        if (auto* raw = o->getComponent<RawImage>(); raw && raw->enabled() && raw->texture) {
            Color c = raw->color;
            c.a *= alpha;
            if (c.a > 0) {
                DrawRequest& req = out_->add(Kind::Picture, r, c, clip_);
                req.owner = o->id();
                req.version = raw->textureVersion;
                req.bytes = raw->texture;
            }
        }
        o->forEachComponent<Text>([&](const Text* t) {
            if (t->enabled()) addText(world, *t, r, canvasRect, scale, alpha);
        });
        if (auto* field = o->getComponent<InputField>(); field && field->enabled() && field->focused) {
            Color frame = kFocusFrame;
            frame.a = alpha;
            out_->add(Kind::Outline, r, frame, clip_).thickness = kFocusFrameThickness;
        }
    }
    viewport_ = gameViewport_;
    clip_ = gameClip_;
}

}  // namespace engine
