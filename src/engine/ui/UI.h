#pragma once
// The on-screen interface model: canvases of a reference size the game sets (units, origin top
// left, y downwards), rectangles anchored to their parent, groups, labels, images, buttons, inputs.
// The game sets these as data; the SDL backend draws them; headless keeps the same geometry so
// hit tests and layout behave the same in tests.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Services.h"

namespace engine {

class World;

// What a game tells the interface about its art, per world: the size its canvases are laid out in
// (whatever the screen, the canvas is scaled into it), the images that stretch as nine-slices, and
// the font of labels that name none.
struct CanvasSettings {
    // Until the game sets its own.
    Vec2 referenceSize{720, 1280};
    // Margins in the image's own units: the caps and corners keep their size, the middle stretches.
    struct NineSlice {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    std::map<std::string, NineSlice> nineSlices;  // by image resource path
    std::string defaultFont;                      // a font resource path
    // The language of the texts shown (BCP 47: "ja", "en", "ko", "zh-Hant", "zh-Hans"), which their
    // lines are broken by; empty: the Unicode rules' defaults.
    std::string textLanguage;
    // The smallest size (canvas units) a text may be shrunk to when it does not fit its box; a
    // text asked for smaller than that is never shrunk. 0: the drawer's own floor only.
    float minTextSize = 0;
    // High contrast: the nine-sliced plate behind each text (tinted), or empty for a plain fill.
    std::string textPlate;
    // Canvas units at the bottom of the screen that a view of the phone's own takes (the SDK's
    // banner): the game's canvas is fitted into the screen above it, so nothing of the game lies
    // under that view. The phone's overlays still use the whole screen.
    float bottomStrip = 0;
    // Canvas units at the bottom of the game's canvas that its own controls take (the main screen's
    // button row with its captions): the phone's toasts are shown above them, never over them.
    float bottomControls = 0;
    // The margins of a sliced image, or null for an image drawn whole.
    const NineSlice* nineSlice(const std::string& sprite) const {
        auto it = nineSlices.find(sprite);
        return it == nineSlices.end() ? nullptr : &it->second;
    }
};

// A list of callbacks; add() answers an id that remove() takes.
template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;
    int add(Fn fn) {
        listeners_.emplace_back(++next_, std::move(fn));
        return next_;
    }
    void remove(int id) {
        std::erase_if(listeners_, [&](auto& p) { return p.first == id; });
    }
    void clear() { listeners_.clear(); }
    size_t size() const { return listeners_.size(); }
    void invoke(Args... args) {
        auto copy = listeners_;  // a listener may add or remove listeners
        for (auto& [id, fn] : copy)
            if (fn) fn(args...);
    }

private:
    std::vector<std::pair<int, Fn>> listeners_;
    int next_ = 0;
};

// Root of an interface tree drawn over the world, in the order of sortingOrder.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    // Drawn by the phone's side over the game (the SDK's ads, banner, toasts, prompts): on a phone
    // these are native views, so a capture of the game's screen does not contain them.
    bool nativeOverlay = false;
};

// Placement relative to the parent's rectangle (or the whole canvas at the root).
// anchorMin/anchorMax are fractions of the parent (0,0 top left .. 1,1 bottom right);
// offsetMin is added to the anchored top-left corner, offsetMax to the bottom-right one.
class UIRect : public Component {
public:
    Vec2 anchorMin{0, 0}, anchorMax{1, 1};
    Vec2 offsetMin{0, 0}, offsetMax{0, 0};
    Vec2 pivot{0.5f, 0.5f};  // scaling (the object's local scale) is about this point

    // A fixed-size box whose pivot sits at `position` from the anchor point.
    UIRect& setFixed(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotPoint = {0.5f, 0.5f});
    // Stretches over the parent with the given insets.
    UIRect& setStretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

    // Absolute canvas rectangle, with the scales of this object and its ancestors applied.
    Rect rect() const;
    // The same without any scaling (layout size).
    Rect layoutRect() const;
};

namespace ui {
// The rectangles of one frame, each worked out once: a rectangle depends on every ancestor's, so
// asking each object of a deep panel on its own lays out its ancestors again and again. Answers
// exactly what UIRect::rect() and layoutRect() would, as long as nothing moves meanwhile (make a
// new one, or clear it, for the next frame).
class FrameLayout {
public:
    Rect layoutRect(const UIRect& rect);
    Rect rect(const UIRect& rect);
    void clear() { layouts_.clear(); }

private:
    std::unordered_map<const UIRect*, Rect> layouts_;
};
}  // namespace ui

// Opacity and input for a subtree.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

class Text : public Component {
public:
    std::string text;
    std::string font;  // a font resource path; empty: the canvas settings' default font
    float fontSize = 28;
    Color color{0.25f, 0.2f, 0.18f, 1};
    TextAlign align = TextAlign::Center;
    TextVAlign valign = TextVAlign::Middle;
    bool bold = false;
    // How far its box may grow, as a factor along each axis, when the player's text size is above
    // 100% (never further than the text size itself), about the point its alignment keeps: by
    // default only in height, so a larger text keeps to its width and wraps in it.
    Vec2 maxGrow{1, 2};
};

// A 3D-space text (the shell's older labels); drawn like Text at its object's rectangle.
class TextMesh : public Text {};

class Image : public Component {
public:
    std::string sprite;  // an image resource path; empty = plain colour
    Color color = Color::white();
    bool raycastTarget = true;
    bool preserveAspect = false;
};

// Shows decoded picture bytes (PNG/JPEG) downloaded at run time.
class RawImage : public Component {
public:
    std::shared_ptr<const std::vector<unsigned char>> texture;
    int textureVersion = 0;
    Color color = Color::white();
    bool raycastTarget = true;
    void setTexture(std::shared_ptr<const std::vector<unsigned char>> bytes) {
        texture = std::move(bytes);
        ++textureVersion;
    }
};

class Button : public Component {
public:
    bool interactable = true;
    Event<> onClick;
    bool pressed = false;  // drawn in its pressed state while the pointer holds it
    void click();          // runs the click as a tap would
    // Number of times the click ran (script mode and tests).
    int clickCount = 0;
};

class InputField : public Component {
public:
    const std::string& text() const { return text_; }
    // Sets the text as typing would: value-changed listeners run when it changes.
    void setText(const std::string& value);
    std::string placeholder;
    int characterLimit = 0;  // 0 = none
    bool focused = false;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

private:
    std::string text_;
};

class Toggle : public Component {
public:
    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    Event<bool> onValueChanged;

private:
    bool isOn_ = false;
};

namespace ui {

// Screen pixels <-> canvas units: the canvas is letterboxed into the screen.
struct Viewport {
    float scale = 1;
    float offsetX = 0, offsetY = 0;
    Vec2 toCanvas(Vec2 screen) const { return {(screen.x - offsetX) / scale, (screen.y - offsetY) / scale}; }
    Vec2 toScreen(Vec2 canvas) const { return {canvas.x * scale + offsetX, canvas.y * scale + offsetY}; }
};
// Where the game's canvas lies on the screen (above any bottom strip).
Viewport viewport(const World& world);
// Where the canvases of the phone's side lie: the whole screen.
Viewport overlayViewport(const World& world);
// Both, for a screen of the given pixels.
Viewport gameViewportFor(int screenWidth, int screenHeight, const CanvasSettings& settings);
// A canvas of `referenceSize` units letterboxed into a screen of the given pixels.
Viewport viewportFor(int screenWidth, int screenHeight, Vec2 referenceSize);
// The screen pixels the game's canvas covers whole: the game's own frame, without the letterbox
// bars around it or the bottom strip under it (what a photo holds).
ScreenBox gamePixels(const World& world);

// Effective opacity / interactivity through the CanvasGroups above an object.
float groupAlpha(const Object& object);
bool groupInteractable(const Object& object);
bool groupBlocksRaycasts(const Object& object);

// Every interface object with a UIRect in drawing order (canvas order, then depth-first).
std::vector<Object*> drawOrder(const World& world);
// The same objects, each with what rect(), layoutRect(), groupAlpha() and inNativeOverlay() answer
// for it, worked out in one walk down the trees (asked one object at a time, each of these walks up
// through every parent): what drawing a frame needs. `out` is cleared first.
struct DrawnObject {
    Object* object;
    const UIRect* uiRect;
    Rect rect, layoutRect;
    float alpha;
    bool nativeOverlay;
};
void drawOrder(const World& world, std::vector<DrawnObject>& out);
// Whether the object belongs to a canvas drawn by the phone's side (see Canvas::nativeOverlay).
bool inNativeOverlay(const Object& object);
// The topmost object a tap at this screen point lands on (an image, picture or button taking taps).
Object* targetAtScreen(const World& world, Vec2 screenPoint);
// The button a tap at this canvas point would reach, or null (blocked or nothing there).
Button* buttonAt(const World& world, Vec2 canvasPoint);
// The same for a screen point: the game's canvases and the phone's overlays each through their own
// viewport.
Button* buttonAtScreen(const World& world, Vec2 screenPoint);

// Turns pointer presses and releases into button clicks; install once per world.
void installEventSystem(World& world);

// Every button's click in `world`, before the button's own listeners: the game's click sound is
// heard as the finger lands, even when the button's action silences the game (an ad that opens).
Event<Button&>& clicked(World& world);

}  // namespace ui
}  // namespace engine
