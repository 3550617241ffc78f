// The interface model: anchored rectangles, scaling, groups, and which button a tap reaches.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/NullServices.h"
#include "engine/World.h"
#include "engine/render/Render.h"
#include "engine/render/Tween.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// The canvas of these cases: 540 x 960 units, on a screen of as many pixels.
struct Screen540 {
    BlankScreen blank{540, 960};
};
// Screen540 must stay the first base: bases are constructed in the order listed, so `blank` exists
// before services() hands its address to World. Destruction runs the other way round, so the
// screen also outlives the world.
struct CanvasWorld : Screen540, World {
    // With the reference size equal to the screen, one canvas unit is one pixel, and the cases can
    // use the same numbers for both.
    CanvasWorld() : World(services()) { canvasSettings().referenceSize = {540, 960}; }
    WorldServices services() {
        WorldServices s;
        s.screen = &blank;
        return s;
    }
};

// Creates an object under `parent` with a fresh UIRect; the caller places it afterwards.
Object& uiObject(World& w, const char* name, Transform* parent) {
    auto& o = w.createObject(name, parent);
    o.addComponent<UIRect>();
    return o;
}

TEST(UITest, RectsAnchorToTheirParentAndScaleAboutTheirPivot) {
    CanvasWorld w;
    auto& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<UIRect>().setStretch();
    auto& panel = uiObject(w, "panel", &canvas.transform());
    panel.getComponent<UIRect>()->setFixed({0.5f, 0.5f}, {0, 0}, {200, 100});
    // The anchor is the canvas centre (270, 480). Half the size is taken off on each axis: 270 -
    // 100 = 170 and 480 - 50 = 430.
    EXPECT_EQ(panel.getComponent<UIRect>()->rect(), (Rect{170, 430, 200, 100}));
    auto& child = uiObject(w, "child", &panel.transform());
    child.getComponent<UIRect>()->setStretch(10, 10, 10, 10);
    // An inset of 10 on each side moves the corner to (180, 440) and takes 20 off both sizes.
    EXPECT_EQ(child.getComponent<UIRect>()->rect(), (Rect{180, 440, 180, 80}));
    panel.transform().localScale = {0.5f, 0.5f, 1};
    // The centre (270, 480) stays put while the size halves to 100 x 50, so the corner moves to
    // (270 - 50, 480 - 25).
    EXPECT_EQ(panel.getComponent<UIRect>()->rect(), (Rect{220, 455, 100, 50}));
    // The insets shrink with the parent's scale as well: 10 becomes 5, so the corner is (220 + 5,
    // 455 + 5) and the size 100 - 10 by 50 - 10.
    EXPECT_EQ(child.getComponent<UIRect>()->rect(), (Rect{225, 460, 90, 40}))
        << "children shrink with the panel";

    // The drawer's layout of a frame (each rectangle worked out once) answers the same, through an
    // object without a rectangle and a scaled leaf too.
    auto& plain = w.createObject("plain", &child.transform());
    auto& leaf = uiObject(w, "leaf", &plain.transform());
    leaf.getComponent<UIRect>()->setFixed({0, 0}, {5, 5}, {20, 10}, {0, 0});
    leaf.transform().localScale = {2, 3, 1};
    ui::FrameLayout layout;
    // The leaf is asked for first, before its ancestors have been laid out, so the layout has to
    // work its way up the parents on demand.
    for (Object* o : {&leaf, &canvas, &panel, &child}) {
        const UIRect& r = *o->getComponent<UIRect>();
        EXPECT_EQ(layout.rect(r), r.rect()) << o->name();
        EXPECT_EQ(layout.layoutRect(r), r.layoutRect()) << o->name();
    }

    // So does the one walk down the trees that drawing takes, with groups, a hidden object and the
    // phone's overlay canvas.
    panel.addComponent<CanvasGroup>().alpha = 0.5f;
    leaf.addComponent<CanvasGroup>().alpha = 0.3f;
    plain.addComponent<CanvasGroup>();
    uiObject(w, "hidden", &panel.transform()).setActive(false);
    auto& overlay = w.createObject("Overlay");
    auto& overlayCanvas = overlay.addComponent<Canvas>();
    overlayCanvas.nativeOverlay = true;
    // The order puts this canvas after the first one, so the last drawn object belongs to the
    // overlay.
    overlayCanvas.sortingOrder = 5;
    overlay.addComponent<UIRect>().setStretch();
    uiObject(w, "ad", &overlay.transform()).getComponent<UIRect>()->setFixed({0.5f, 1}, {0, -20}, {300, 40});
    std::vector<ui::DrawnObject> drawn;
    ui::drawOrder(w, drawn);
    auto order = ui::drawOrder(w);
    ASSERT_EQ(drawn.size(), order.size());
    // The six are canvas, panel, child, leaf, overlay and ad. "plain" has no rectangle and is not
    // listed itself, yet its child is.
    EXPECT_EQ(order.size(), 6u) << "the hidden object is left out";
    for (size_t i = 0; i < order.size(); ++i) {
        const Object& o = *order[i];
        EXPECT_EQ(drawn[i].object, &o);
        EXPECT_EQ(drawn[i].rect, o.getComponent<UIRect>()->rect()) << o.name();
        EXPECT_EQ(drawn[i].layoutRect, o.getComponent<UIRect>()->layoutRect()) << o.name();
        EXPECT_EQ(drawn[i].alpha, ui::groupAlpha(o)) << o.name();
        EXPECT_EQ(drawn[i].nativeOverlay, ui::inNativeOverlay(o)) << o.name();
    }
    // Index 3 is the leaf. Group alphas multiply down the tree: 0.5 from the panel, 1 from the
    // untouched group on "plain" and 0.3 of its own make 0.15.
    EXPECT_FLOAT_EQ(drawn[3].alpha, 0.15f) << drawn[3].object->name();
    EXPECT_TRUE(drawn.back().nativeOverlay);
}

TEST(UITest, ATapReachesTheTopmostButtonAndPanelsBlockWhatIsBelow) {
    CanvasWorld w;
    auto& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<UIRect>().setStretch();
    auto& below = uiObject(w, "below", &canvas.transform());
    // The rectangle is centred on its position, so it covers 50 to 150 on both axes and the taps
    // at (100, 100) hit its middle.
    below.getComponent<UIRect>()->setFixed({0, 0}, {100, 100}, {100, 100});
    auto& belowButton = below.addComponent<Button>();
    EXPECT_EQ(ui::buttonAt(w, {100, 100}), &belowButton);

    auto& overlay = w.createObject("overlay");
    overlay.addComponent<Canvas>().sortingOrder = 10;
    overlay.addComponent<UIRect>().setStretch();
    overlay.addComponent<Image>();  // a dim background catches taps
    EXPECT_EQ(ui::buttonAt(w, {100, 100}), nullptr) << "blocked by the panel above";

    auto& group = overlay.addComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    EXPECT_EQ(ui::buttonAt(w, {100, 100}), &belowButton) << "a group that lets taps through";
    group.blocksRaycasts = true;
    // An inactive panel no longer catches taps, even though its group blocks them again.
    overlay.setActive(false);
    EXPECT_EQ(ui::buttonAt(w, {100, 100}), &belowButton);
    belowButton.interactable = false;
    // A button that is not interactable is not answered, although it still lies under the point.
    EXPECT_EQ(ui::buttonAt(w, {100, 100}), nullptr);
}

TEST(UITest, PointerPressAndReleaseOnTheSameButtonClickIt) {
    CanvasWorld w;
    // Pointer input reaches the buttons through the event system, so it is installed before the
    // first step.
    ui::installEventSystem(w);
    auto& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<UIRect>().setStretch();
    auto& b = uiObject(w, "b", &canvas.transform());
    b.getComponent<UIRect>()->setFixed({0, 0}, {50, 50}, {40, 40});
    auto& button = b.addComponent<Button>();
    int clicks = 0;
    button.onClick.add([&] { ++clicks; });

    w.input().pointerDown({50, 50});
    // The step runs before endFrame() so that the world sees the pointer event while the input
    // frame is still open.
    w.step(1.0 / 60);
    EXPECT_TRUE(button.pressed);
    w.input().endFrame();
    // The release need not be at the pressed point, just on the same button: (52, 51) is within
    // its 30 to 70 on both axes.
    w.input().pointerUp({52, 51});
    w.step(1.0 / 60);
    w.input().endFrame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.pressed);

    w.input().pointerDown({50, 50});
    w.step(1.0 / 60);
    w.input().endFrame();
    w.input().pointerUp({300, 300});  // released elsewhere: no click
    w.step(1.0 / 60);
    EXPECT_EQ(clicks, 1);
}

TEST(UITest, CameraMapsTheCanvasOntoTenWorldUnitsOfHeight) {
    CanvasWorld w;
    auto& cam = w.createObject("Main Camera").addComponent<Camera>();
    Vec3 top = cam.canvasToWorld({270, 0});
    // 960 units over ten world units is 96 units per world unit. The top edge lies 480 units above
    // the centre, and 480 / 96 = 5.
    EXPECT_FLOAT_EQ(top.y, 5);
    Vec3 centre = cam.screenToWorld({270, 480});
    EXPECT_FLOAT_EQ(centre.x, 0);
    EXPECT_FLOAT_EQ(centre.y, 0);
    Vec2 back = cam.worldToScreen({1, -2, 0});
    EXPECT_FLOAT_EQ(back.x, 270 + 96);
    // World y grows upwards and canvas y downwards, so y = -2 lands 2 * 96 = 192 units below the
    // centre.
    EXPECT_FLOAT_EQ(back.y, 480 + 192);
}

TEST(UITest, TweensPlayForwardsAndBackwardsOverGameTime) {
    CanvasWorld w;
    auto& o = w.createObject("menu");
    auto& g = o.addComponent<CanvasGroup>();
    auto& t = o.addComponent<Tween>();
    t.property = Tween::Property::Alpha;
    t.from = {0, 0, 0};
    t.to = {1, 0, 0};
    t.duration = 0.5f;
    t.curve = Ease::Linear;
    w.step(0.1);  // the tween starts
    t.playForward();
    // Five steps of 0.1 s fill the duration of 0.5 s, which ends the tween at `to`.
    for (int i = 0; i < 5; ++i) w.step(0.1);
    EXPECT_FLOAT_EQ(g.alpha, 1);
    EXPECT_FALSE(t.playing());
    t.playReverse();
    // Half the duration in reverse brings alpha from 1 back to the middle.
    w.step(0.25);
    EXPECT_NEAR(g.alpha, 0.5f, 1e-4);
}

TEST(UITest, AnimatorSendsTheEndOfAOneShotClipToItsObjectOnce) {
    // Counts the messages, so that a repeated one shows up and not just a missing one.
    struct Listener : Component {
        int ends = 0;
        void awake() override {
            onMessage("OnAnimationFinish", [this](const std::string&) { ++ends; });
        }
    };
    CanvasWorld w;
    auto& o = w.createObject("effect");
    auto& anim = o.addComponent<Animator>();
    auto& l = o.addComponent<Listener>();
    anim.setClip("Pop", {0.2f, false});
    w.step(0.1);
    anim.setTrigger("Pop");
    // These steps cover 0.5 s, well past the clip's 0.2 s; a message sent again on each step after
    // the end would raise the count above 1.
    for (int i = 0; i < 5; ++i) w.step(0.1);
    EXPECT_EQ(l.ends, 1);
    EXPECT_EQ(anim.triggerCount(), 1);
}

TEST(UITest, ParticlesDieOutAfterTheirLifetime) {
    CanvasWorld w;
    auto& ps = w.createObject("burst").addComponent<ParticleSystem>();
    EXPECT_TRUE(ps.isAlive());
    // The whole burst is present before the first step.
    EXPECT_EQ(ps.particles().size(), 12u);
    // Two seconds of game time, enough to outlast the default lifetime.
    for (int i = 0; i < 20; ++i) w.step(0.1);
    EXPECT_FALSE(ps.isAlive());
}

}  // namespace
