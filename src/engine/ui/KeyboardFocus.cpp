#include "engine/ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/UI.h"

namespace engine::ui {

namespace {

// Controls whose centres lie this close vertically (canvas units) share a row.
constexpr float kRowTolerance = 16;

// Needs a UIRect, which is not checked here; reachable tests for one before calling this.
Vec2 centre(const Object& o) {
    Rect r = o.getComponent<UIRect>()->rect();
    return {r.x + r.w / 2, r.y + r.h / 2};
}

bool isControl(const Object& o) {
    if (auto* b = o.getComponent<Button>(); b && b->enabled()) return true;
    if (auto* f = o.getComponent<InputField>(); f && f->enabled()) return true;
    return false;
}

// Whether the control shows anything: a picture or text of its own or of something on it. A control
// drawn by nothing (a hidden tap area for a gesture) is no place for the ring.
bool drawsSomething(const Object& o) {
    if (!o.activeInHierarchy()) return false;
    if (auto* img = o.getComponent<Image>(); img && img->enabled() && img->color.a > 0) return true;
    if (auto* raw = o.getComponent<RawImage>(); raw && raw->enabled() && raw->texture && raw->color.a > 0)
        return true;
    bool text = false;
    o.forEachComponent<Text>([&text](const Text* t) {
        if (t->enabled() && !t->text.empty() && t->color.a > 0) text = true;
    });
    if (text) return true;
    for (auto* c : o.transform().children())
        if (c->object().activeSelf() && drawsSomething(c->object())) return true;
    return false;
}

// Whether pressing the control does anything: a field takes typing; a button needs a listener.
bool doesSomething(const Object& o) {
    if (auto* b = o.getComponent<Button>(); b && b->enabled()) return b->onClick.size() > 0;
    return o.getComponent<InputField>() != nullptr;
}

void press(Object& control) {
    if (auto* b = control.getComponent<Button>(); b && b->enabled()) {
        b->click();
        return;
    }
    // A field: typing goes into it (the window's event pump takes it from here).
    if (auto* f = control.getComponent<InputField>()) f->focused = true;
}

// targets must not be empty. Adding n before the remainder makes steps wrap backwards: index 0
// with by -1 among 4 gives 3.
Object* step(const std::vector<Object*>& targets, Object* from, int by) {
    auto it = std::find(targets.begin(), targets.end(), from);
    if (it == targets.end()) return by > 0 ? targets.front() : targets.back();
    auto n = static_cast<long>(targets.size());
    long i = (std::distance(targets.begin(), it) + by + n) % n;
    return targets[static_cast<size_t>(i)];
}

// The nearest control in the direction (dx, dy), favouring ones in line with the current one.
Object* toward(const std::vector<Object*>& targets, Object* from, float dx, float dy) {
    Vec2 c = centre(*from);
    Object* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Object* o : targets) {
        if (o == from) continue;
        Vec2 p = centre(*o);
        float along = (p.x - c.x) * dx + (p.y - c.y) * dy;
        // Distance off the line of movement, counted three times in the score. Going right from
        // (0, 0), a control at (100, 0) scores 100 and beats one at (40, 30), which scores 130.
        float across = std::abs((p.x - c.x) * dy - (p.y - c.y) * dx);
        // Skips controls behind or level with the current one; if none remain, the focus stays
        // put.
        if (along <= 1) continue;
        float score = along + 3 * across;
        if (score < bestScore) {
            bestScore = score;
            best = o;
        }
    }
    return best ? best : from;
}

Object* namedReachable(const World& world, const std::string& name) {
    for (Object* o : drawOrder(world))
        if (o->name() == name && isControl(*o) && reachable(world, *o)) return o;
    return nullptr;
}

void onFrame(World& world) {
    KeyboardFocus& f = world.perWorld<KeyboardFocus>();
    Input& in = world.input();
    if (in.pointerPressedThisFrame()) f.visible = false;

    for (const KeyboardShortcut& s : f.shortcuts) {
        if (!in.keyReleasedThisFrame(s.key)) continue;
        // The names are alternatives in order of preference: the first one reachable now is
        // pressed and the rest are ignored.
        for (const std::string& name : s.controls) {
            if (Object* o = namedReachable(world, name)) {
                press(*o);
                break;
            }
        }
    }

    Object* current = f.focused.get();
    // Tested after the shortcuts, since a press may have closed or covered the focused control.
    if (current && (!current->activeInHierarchy() || !reachable(world, *current))) current = nullptr;
    const bool tab = in.keyReleasedThisFrame(Key::Tab), backTab = in.keyReleasedThisFrame(Key::BackTab);
    const float dx = in.keyReleasedThisFrame(Key::Right)  ? 1.f
                     : in.keyReleasedThisFrame(Key::Left) ? -1.f
                                                          : 0.f;
    const float dy = in.keyReleasedThisFrame(Key::Down) ? 1.f : in.keyReleasedThisFrame(Key::Up) ? -1.f : 0.f;
    const bool pressKey = in.keyReleasedThisFrame(Key::Enter) || in.keyReleasedThisFrame(Key::Space);
    const bool moving = tab || backTab || dx != 0 || dy != 0;

    // Also entered when a visible ring has lost its control, which moves it to the first target
    // without a key.
    if (moving || (f.visible && !current) || (pressKey && !f.visible)) {
        std::vector<Object*> targets = focusTargets(world);
        if (targets.empty()) {
            // visible is left alone, so a ring that was showing returns once a target exists.
            f.focused.reset();
            return;
        }
        if (!current || !f.visible) {
            // The first key shows the ring on the first control (the last one for Shift+Tab).
            current = backTab ? targets.back() : targets.front();
        } else if (tab || backTab) {
            current = step(targets, current, tab ? 1 : -1);
        } else if (moving) {
            current = toward(targets, current, dx, dy);
        }
        f.focused = current->handle();
        f.visible = true;
        return;  // a key that brought the ring up does not also press
    }
    f.focused = current ? current->handle() : Handle<Object>();
    if (pressKey && current && f.visible) press(*current);
}

}  // namespace

bool reachable(const World& world, const Object& control) {
    if (!control.activeInHierarchy() || !control.getComponent<UIRect>()) return false;
    if (!groupInteractable(control)) return false;
    if (auto* b = control.getComponent<Button>(); b && (!b->enabled() || !b->interactable)) return false;
    const Viewport vp = inNativeOverlay(control) ? overlayViewport(world) : viewport(world);
    Object* hit = targetAtScreen(world, vp.toScreen(centre(control)));
    // The hit may be a child such as a button's label, so the search climbs its parents. A panel
    // lying over the button is not inside it, so the climb never meets the button and the result
    // is false.
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        if (&t->object() == &control) return true;
        if (isControl(t->object())) return false;  // another control takes the tap
    }
    return false;
}

std::vector<Object*> focusTargets(const World& world) {
    std::vector<Object*> out;
    const Vec2 canvas = world.canvasSettings().referenceSize;
    for (Object* o : drawOrder(world)) {
        if (!isControl(*o) || !reachable(world, *o)) continue;
        // The ring only goes where the player can see something that a press would do.
        if (groupAlpha(*o) <= 0 || !drawsSomething(*o) || !doesSomething(*o)) continue;
        // A panel's backdrop (a tap beside the card) is no control to move to: the back key does that.
        Rect r = o->getComponent<UIRect>()->rect();
        if (r.w >= canvas.x * 0.95f && r.h >= canvas.y * 0.95f) continue;
        out.push_back(o);
    }
    // Rows first: controls sorted by height, a new row where the gap to the previous one is wide.
    std::stable_sort(out.begin(), out.end(),
                     [](Object* a, Object* b) { return centre(*a).y < centre(*b).y; });
    std::vector<std::pair<int, Object*>> rows;
    int row = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i > 0 && centre(*out[i]).y - centre(*out[i - 1]).y > kRowTolerance) ++row;
        rows.emplace_back(row, out[i]);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : centre(*a.second).x < centre(*b.second).x;
    });
    for (size_t i = 0; i < rows.size(); ++i) out[i] = rows[i].second;
    return out;
}

// Null while the ring is hidden or its control is inactive, so a control switched off since the
// last onFrame gets no ring.
Object* shownFocus(World& world) {
    KeyboardFocus& f = world.perWorld<KeyboardFocus>();
    Object* o = f.visible ? f.focused.get() : nullptr;
    return o && o->activeInHierarchy() ? o : nullptr;
}

// Call once per world: the shortcuts are replaced, but the hook is added anew each time.
void installKeyboardFocus(World& world, std::vector<KeyboardShortcut> shortcuts) {
    world.perWorld<KeyboardFocus>().shortcuts = std::move(shortcuts);
    world.eventHooks.push_back(onFrame);
}

}  // namespace engine::ui
