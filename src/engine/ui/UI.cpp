/*
 * Lays out the interface, puts its objects in drawing order and turns taps into button clicks. A
 * rectangle is first anchored to its nearest ancestor rectangle without scaling, then shrunk or
 * grown by the scales on the way up. Drawing goes from the lowest root canvas to the highest,
 * parents before children, and hit tests read that same order backwards. A screen point is turned
 * into canvas units by one of two viewports before it is tested. The per-object lookups and the
 * single-walk version must give equal answers, so a change to one has to be made in the other.
 */
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/CheckedCast.h"
#include "engine/Input.h"
#include "engine/World.h"

namespace engine {

// Both anchors are one point, so the parent's size moves the box but never resizes it. Anchor
// (0.5, 0.5), position (0, 100), size (200, 80) and a centred pivot give offsets (-100, 60) and
// (100, 140); in a 720 x 1280 parent that is x 260 to 460 and y 700 to 780.
UIRect& UIRect::setFixed(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotPoint) {
    anchorMin = anchorMax = anchor;
    pivot = pivotPoint;
    offsetMin = {position.x - size.x * pivotPoint.x, position.y - size.y * pivotPoint.y};
    offsetMax = {position.x + size.x * (1 - pivotPoint.x), position.y + size.y * (1 - pivotPoint.y)};
    return *this;
}

UIRect& UIRect::setStretch(float left, float top, float right, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    offsetMin = {left, top};
    // Negated because offsetMax is added to the bottom-right corner: a right inset of 30 in a
    // parent 720 wide ends the box at 690.
    offsetMax = {-right, -bottom};
    return *this;
}

namespace {

// Ancestors without a UIRect are passed over, so a plain grouping object changes neither the
// layout nor, in scaledRect(), the scale.
const UIRect* parentRect(const Object& o) {
    for (const Transform* p = o.transform().parent(); p; p = p->parent())
        if (auto* r = p->object().getComponent<UIRect>()) return r;
    return nullptr;
}

Rect anchored(const UIRect& r, Rect parent) {
    float x0 = parent.x + parent.w * r.anchorMin.x + r.offsetMin.x;
    float y0 = parent.y + parent.h * r.anchorMin.y + r.offsetMin.y;
    float x1 = parent.x + parent.w * r.anchorMax.x + r.offsetMax.x;
    float y1 = parent.y + parent.h * r.anchorMax.y + r.offsetMax.y;
    // Insets wider than the parent give an empty box, not one of negative size.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Lays out unscaled, then applies this object's scale and every ancestor's, each about the pivot
// of that object's own layout rectangle (a panel scaling in shrinks its children too).
template <class LayoutOf>
Rect scaledRect(const UIRect& rect, LayoutOf layoutOf) {
    Rect r = layoutOf(rect);
    for (const UIRect* ur = &rect; ur; ur = parentRect(ur->object())) {
        // The pivot comes from the unscaled layout because the loop goes from the inside out: the
        // scales further up are applied to r in later rounds.
        Rect lr = layoutOf(*ur);
        Vec3 s = ur->object().transform().localScale;
        // A mirrored object (negative scale) keeps a positive width and height.
        float sx = std::abs(s.x), sy = std::abs(s.y);
        float px = lr.x + lr.w * ur->pivot.x, py = lr.y + lr.h * ur->pivot.y;
        // A box at x 0, 100 wide, with pivot 0.5 and scale 0.5 has px 50, so it becomes x 25, 50
        // wide.
        r = {px + (r.x - px) * sx, py + (r.y - py) * sy, r.w * sx, r.h * sy};
    }
    return r;
}

Rect rootRect(const UIRect& rect) {
    Vec2 size = rect.world().canvasSettings().referenceSize;
    return {0, 0, size.x, size.y};
}

}  // namespace

Rect UIRect::layoutRect() const {
    const UIRect* p = parentRect(object());
    return anchored(*this, p ? p->layoutRect() : rootRect(*this));
}

Rect UIRect::rect() const {
    return scaledRect(*this, [](const UIRect& r) { return r.layoutRect(); });
}

namespace ui {

// The cache is keyed by the component's address and filled for the ancestors too, through the
// recursion. An entry is not refreshed when its rectangle changes; only clear() drops it.
Rect FrameLayout::layoutRect(const UIRect& rect) {
    if (auto it = layouts_.find(&rect); it != layouts_.end()) return it->second;
    const UIRect* p = parentRect(rect.object());
    Rect r = anchored(rect, p ? layoutRect(*p) : rootRect(rect));
    layouts_.emplace(&rect, r);
    return r;
}

Rect FrameLayout::rect(const UIRect& rect) {
    // Only the layout is remembered; scales are read anew on each call.
    return scaledRect(rect, [this](const UIRect& r) { return layoutRect(r); });
}

}  // namespace ui

// Checks neither the enabled state nor interactable nor the groups: buttonOf() does that for taps,
// so a direct call clicks even a button that is turned off.
void Button::click() {
    ++clickCount;
    ui::clicked(world()).invoke(*this);
    onClick.invoke();
}

namespace ui {
namespace {
// A type of its own for perWorld, so that no other use of Event<Button&> there can share this one.
struct ClickEvent {
    Event<Button&> event;
};
}  // namespace

Event<Button&>& clicked(World& world) {
    return world.perWorld<ClickEvent>().event;
}
}  // namespace ui

void InputField::setText(const std::string& value) {
    std::string v = value;
    if (characterLimit > 0) {
        // Keep whole UTF-8 characters only.
        size_t count = 0, i = 0;
        while (i < v.size() && count < static_cast<size_t>(characterLimit)) {
            unsigned char c = static_cast<unsigned char>(v[i]);
            // The first byte tells the character's length. With a limit of 2, "aé漢" (1 + 2 + 3
            // bytes) moves i to 1, then 3, and is cut to 3 bytes.
            i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            ++count;
        }
        // A character broken off at the end can carry i past the string, and resize() would then
        // pad it with zero bytes.
        v.resize(std::min(i, v.size()));
    }
    // Compared after the cut, so typing beyond a full field tells the listeners nothing.
    if (v == text_) return;
    text_ = v;
    // The listeners get a reference to text_ itself: if one sets the text again, those after it
    // see the newer text.
    onValueChanged.invoke(text_);
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the listeners run, so one that sets the same state again returns at the check
    // above instead of looping.
    isOn_ = on;
    onValueChanged.invoke(isOn_);
}

namespace ui {

// A screen of 1080 x 2400 and a canvas of 720 x 1280 give scale min(1.5, 1.875) = 1.5, offsetX 0
// and offsetY (2400 - 1920) / 2 = 240. Sizes of zero or less give the default scale of 1, which
// keeps toCanvas() from dividing by zero.
Viewport viewportFor(int w, int h, Vec2 size) {
    Viewport v;
    if (w <= 0 || h <= 0 || size.x <= 0 || size.y <= 0) return v;
    v.scale = std::min(static_cast<float>(w) / size.x, static_cast<float>(h) / size.y);
    v.offsetX = (static_cast<float>(w) - size.x * v.scale) / 2;
    v.offsetY = (static_cast<float>(h) - size.y * v.scale) / 2;
    return v;
}

Viewport gameViewportFor(int w, int h, const CanvasSettings& settings) {
    if (settings.bottomStrip <= 0) return viewportFor(w, h, settings.referenceSize);
    // The strip is measured at the whole screen's scale, as the overlays are. On 1080 x 2400 with
    // a 720 x 1280 canvas, a strip of 100 units takes 150 pixels, leaving 2250 and an offsetY of
    // 165.
    float strip = settings.bottomStrip * viewportFor(w, h, settings.referenceSize).scale;
    // At least one pixel is kept, since a height of 0 would make viewportFor() fall back to scale
    // 1.
    return viewportFor(w, std::max(1, floorTo<int>(static_cast<float>(h) - strip)), settings.referenceSize);
}

ScreenBox gamePixels(const World& world) {
    const Viewport v = viewport(world);
    const Vec2 canvas = world.canvasSettings().referenceSize;
    // Edge pixels the canvas covers only in part are left out (they hold some of the bars' black);
    // the tolerance keeps a whole pixel that rounding put a hair short.
    constexpr float kTolerance = 0.01f;
    // An offset of 240.004 still starts at 240, while 240.4 starts at 241.
    const int x0 = ceilTo<int>(v.offsetX - kTolerance), y0 = ceilTo<int>(v.offsetY - kTolerance);
    const int x1 = floorTo<int>(v.offsetX + canvas.x * v.scale + kTolerance);
    const int y1 = floorTo<int>(v.offsetY + canvas.y * v.scale + kTolerance);
    const ScreenBox box{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return clipToScreen(box, world.screen().width(), world.screen().height());
}

Viewport viewport(const World& world) {
    return gameViewportFor(world.screen().width(), world.screen().height(), world.canvasSettings());
}

Viewport overlayViewport(const World& world) {
    return viewportFor(world.screen().width(), world.screen().height(), world.canvasSettings().referenceSize);
}

// Opacities multiply: 0.5 inside 0.5 gives 0.25. The object's own groups count, and a disabled
// group is ignored.
float groupAlpha(const Object& o) {
    float a = 1;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        t->object().forEachComponent<CanvasGroup>([&a](CanvasGroup* g) {
            if (g->enabled()) a *= g->alpha;
        });
    return a;
}

namespace {
// Whether no enabled group at or above the object turns `flag` off.
bool allGroups(const Object& o, bool CanvasGroup::*flag) {
    bool on = true;
    for (const Transform* t = &o.transform(); t && on; t = t->parent())
        t->object().forEachComponent<CanvasGroup>([&](CanvasGroup* g) {
            if (g->enabled() && !(g->*flag)) on = false;
        });
    return on;
}
}  // namespace

// A group further down cannot turn back on what one above it has turned off.
bool groupInteractable(const Object& o) {
    return allGroups(o, &CanvasGroup::interactable);
}

bool groupBlocksRaycasts(const Object& o) {
    return allGroups(o, &CanvasGroup::blocksRaycasts);
}

namespace {
// Depth-first below an active object: a child is active when it is active itself.
void collectActive(Object& o, std::vector<Object*>& out) {
    // The parent goes in before its children, so children lie on top. An object without a UIRect
    // is left out, but its children are still visited.
    if (o.getComponent<UIRect>()) out.push_back(&o);
    for (auto* c : o.transform().children())
        if (c->object().activeSelf()) collectActive(c->object(), out);
}
void collect(Object& o, std::vector<Object*>& out) {
    // The ancestors' active state is checked once here; below this point activeSelf() is enough.
    if (o.activeInHierarchy()) collectActive(o, out);
}
}  // namespace

namespace {

// The walk down one canvas' tree: the rectangles above (outermost first), the enabled groups'
// opacities of each level (outermost level first, each level's in component order) and whether a
// native canvas is above.
class DrawWalk {
public:
    explicit DrawWalk(std::vector<DrawnObject>& out) : out_(out) {}

    // A root canvas: the levels above it first (as the per-object lookups walk up to the top).
    void root(Object& canvas) {
        std::vector<Object*> above;
        for (const Transform* p = canvas.transform().parent(); p; p = p->parent())
            above.push_back(&p->object());
        // Entered from the top down without being drawn: these levels only supply rectangles,
        // opacities and the native flag to the canvas below.
        for (auto it = above.rbegin(); it != above.rend(); ++it) enter(**it, false);
        visit(canvas);
        // One leave() for each enter() above empties the stacks again, so the same walk can take
        // the next root canvas.
        for (size_t i = 0; i < above.size(); ++i) leave();
    }

private:
    // What enter() found before adding its own: the lengths of both stacks and the native flag,
    // which leave() puts back.
    struct Level {
        size_t firstAlpha;
        size_t rects;
        bool native;
    };

    void visit(Object& o) {
        enter(o, true);
        for (auto* c : o.transform().children())
            if (c->object().activeSelf()) visit(c->object());
        leave();
    }

    void enter(Object& o, bool drawn) {
        // Must be pushed before anything else, and also for an object without a rectangle, or
        // leave() would undo the wrong level.
        levels_.push_back({alphas_.size(), rects_.size(), native_});
        o.forEachComponent<CanvasGroup>([this](CanvasGroup* g) {
            if (g->enabled()) alphas_.push_back(g->alpha);
        });
        if (auto* c = o.getComponent<Canvas>(); c && c->nativeOverlay) native_ = true;
        const UIRect* r = o.getComponent<UIRect>();
        if (!r) return;
        // Before the push, back() is the nearest rectangle above, the one parentRect() would find.
        rects_.push_back({r, anchored(*r, rects_.empty() ? rootRect(*r) : rects_.back().second)});
        if (drawn) out_.push_back({&o, r, scaled(), rects_.back().second, alpha(), native_});
    }

    void leave() {
        // A reference into levels_, so the pop has to come last.
        const Level& l = levels_.back();
        alphas_.resize(l.firstAlpha);
        rects_.resize(l.rects);
        native_ = l.native;
        levels_.pop_back();
    }

    // As UIRect::rect(): this object's scale, then each ancestor's, about their own pivots.
    Rect scaled() const {
        Rect r = rects_.back().second;
        for (size_t i = rects_.size(); i-- > 0;) {
            const UIRect* ur = rects_[i].first;
            const Rect& lr = rects_[i].second;
            Vec3 s = ur->object().transform().localScale;
            float sx = std::abs(s.x), sy = std::abs(s.y);
            float px = lr.x + lr.w * ur->pivot.x, py = lr.y + lr.h * ur->pivot.y;
            r = {px + (r.x - px) * sx, py + (r.y - py) * sy, r.w * sx, r.h * sy};
        }
        return r;
    }

    // As groupAlpha(): this object's groups first, then each parent's, in the same order.
    float alpha() const {
        float a = 1;
        size_t end = alphas_.size();
        for (size_t i = levels_.size(); i-- > 0;) {
            // Each level owns the opacities from its firstAlpha up to the next level's. With three
            // opacities and firstAlpha 0, 1, 1, the innermost level takes the last two, the middle
            // one none and the outermost the first. Keeping groupAlpha()'s order keeps the
            // floating-point result the same.
            for (size_t k = levels_[i].firstAlpha; k < end; ++k) a *= alphas_[k];
            end = levels_[i].firstAlpha;
        }
        return a;
    }

    std::vector<DrawnObject>& out_;
    std::vector<Level> levels_;
    std::vector<float> alphas_;
    std::vector<std::pair<const UIRect*, Rect>> rects_;  // with their layout rectangles
    bool native_ = false;
};

std::vector<Canvas*> rootCanvases(const World& world) {
    std::vector<Canvas*> canvases;
    for (auto* c : world.findAll<Canvas>()) {
        // Only root canvases order their trees; a nested canvas draws inside its parent.
        bool nested = false;
        for (const Transform* p = c->transform().parent(); p; p = p->parent())
            if (p->object().getComponent<Canvas>()) nested = true;
        if (!nested) canvases.push_back(c);
    }
    // Stable, so canvases of equal sortingOrder stay in the order findAll() gave them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

}  // namespace

std::vector<Object*> drawOrder(const World& world) {
    std::vector<Object*> out;
    for (auto* c : rootCanvases(world)) collect(c->object(), out);
    return out;
}

// Must list the same objects in the same order as the overload above, which the hit tests use;
// otherwise taps would not match what is seen.
void drawOrder(const World& world, std::vector<DrawnObject>& out) {
    out.clear();
    DrawWalk walk(out);
    for (auto* c : rootCanvases(world))
        if (c->object().activeInHierarchy()) walk.root(c->object());
}

bool inNativeOverlay(const Object& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (auto* c = t->object().getComponent<Canvas>(); c && c->nativeOverlay) return true;
    return false;
}

namespace {

// The topmost object taking taps under the point, whose canvas point `at` gives per object.
template <class PointFor>
Object* targetUnder(const World& world, PointFor at) {
    auto order = drawOrder(world);
    // Backwards, because what is drawn last lies on top.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Object* o = *it;
        auto* rect = o->getComponent<UIRect>();
        if (!rect || !rect->rect().contains(at(*o))) continue;
        bool target = false;
        if (auto* img = o->getComponent<Image>(); img && img->enabled() && img->raycastTarget) target = true;
        if (auto* raw = o->getComponent<RawImage>(); raw && raw->enabled() && raw->raycastTarget)
            target = true;
        if (auto* b = o->getComponent<Button>(); b && b->enabled()) target = true;
        // A target whose group lets taps through is skipped, and the search goes on with what lies
        // beneath.
        if (target && groupBlocksRaycasts(*o)) return o;
    }
    return nullptr;
}

// The topmost target takes the tap; it goes to the nearest button at or above it.
Button* buttonOf(Object* o) {
    for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
        if (auto* b = t->object().getComponent<Button>(); b && b->enabled()) {
            // The nearest enabled button decides: if it may not be used the tap is lost, not
            // handed to a button further up. A disabled button is passed over.
            return (b->interactable && groupInteractable(t->object())) ? b : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

Object* targetAtScreen(const World& world, Vec2 screen) {
    Vec2 game = viewport(world).toCanvas(screen);
    Vec2 overlay = overlayViewport(world).toCanvas(screen);
    // The same finger position can be two different canvas points when a bottom strip shifts the
    // game's canvas, so each object is tested with the point of its own viewport.
    return targetUnder(world, [&](const Object& o) { return inNativeOverlay(o) ? overlay : game; });
}

// Takes one canvas point for both kinds of canvas, so with a bottom strip it can differ from
// buttonAtScreen() for overlays.
Button* buttonAt(const World& world, Vec2 p) {
    return buttonOf(targetUnder(world, [p](const Object&) { return p; }));
}

Button* buttonAtScreen(const World& world, Vec2 screen) {
    return buttonOf(targetAtScreen(world, screen));
}

void installEventSystem(World& world) {
    // Shared with the hook so that it lasts from the press to the release, frames later; a handle
    // and not a pointer, as the button may be destroyed in between.
    auto pressed = std::make_shared<Handle<Button>>();
    world.eventHooks.push_back([pressed](World& w) {
        Input& in = w.input();
        if (in.pointerPressedThisFrame()) {
            Button* b = buttonAtScreen(w, in.pointerPressPosition());
            // A second press without a release between them must not leave the first button drawn
            // as pressed.
            if (auto* old = pressed->get()) old->pressed = false;
            *pressed = b ? handleOf(b) : Handle<Button>();
            if (b) b->pressed = true;
        }
        // Not an else: a quick tap can press and release within one frame and must still click.
        if (in.pointerReleasedThisFrame()) {
            Button* down = pressed->get();
            if (down) down->pressed = false;
            Button* up = buttonAtScreen(w, in.pointerPosition());
            // Clicks only when the release finds the button that was pressed. Sliding off cancels,
            // and so does a button that was covered or made non-interactable while held, since the
            // lookup is made again.
            if (down && up == down) down->click();
            pressed->reset();
        }
    });
}

}  // namespace ui
}  // namespace engine
