// The scene drawer's draw list, without a window: what is drawn where and in which order, and the
// fingerprint that lets an unchanged frame go undrawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ScreenFade.h"
#include "engine/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/Render.h"
#include "engine/render/SceneDrawer.h"
#include "engine/ui/UI.h"

using namespace engine;
using Kind = DrawRequest::Kind;

namespace {

// A small scene: a camera, two sprites created against their sorting order, and two canvases
// created against theirs (a plain panel with a label, and a picture frame).
struct Scene {
    World world{WorldServices{}};
    Object* back = nullptr;
    Object* front = nullptr;
    Text* label = nullptr;
    Object* overlay = nullptr;

    Scene() {
        // The size of the canvas that all positions below are given in. A screen of 540 by 960
        // therefore draws at scale 1.
        world.canvasSettings().referenceSize = {540, 960};
        auto& cam = world.createObject("Camera");
        cam.addComponent<Camera>().background = {0.1f, 0.2f, 0.3f, 1};

        front = &world.createObject("front");
        auto& f = front->addComponent<SpriteRenderer>();
        f.sprite = "Sprites/front";
        f.sortingOrder = 5;
        back = &world.createObject("back");
        auto& b = back->addComponent<SpriteRenderer>();
        b.sprite = "Sprites/back";
        b.size = {2, 1};
        b.sortingOrder = 1;
        back->transform().localPosition = {1, 0, 0};

        overlay = &world.createObject("Overlay");
        overlay->addComponent<Canvas>().sortingOrder = 10;
        overlay->addComponent<UIRect>().setStretch();
        auto& frame = world.createObject("frame", &overlay->transform());
        // Anchored to the canvas' top left corner with its centre at (100, 100): 40 by 40 around
        // that point gives the box from (80, 80).
        frame.addComponent<UIRect>().setFixed({0, 0}, {100, 100}, {40, 40});
        frame.addComponent<Image>().sprite = "Sprites/frame";

        auto& canvas = world.createObject("Canvas");
        canvas.addComponent<Canvas>().sortingOrder = 0;
        canvas.addComponent<UIRect>().setStretch();
        auto& panel = world.createObject("panel", &canvas.transform());
        // Anchored to the middle of the canvas, (270, 480). At 200 by 100 its top left corner
        // comes to (170, 430).
        panel.addComponent<UIRect>().setFixed({0.5f, 0.5f}, {0, 0}, {200, 100});
        panel.addComponent<Image>().color = {1, 1, 1, 0.5f};  // no sprite: a plain colour
        // Sits on the same object as the Image, so both share one box, and the label has to be
        // listed after the colour to be seen.
        label = &panel.addComponent<Text>();
        label->text = "hello";
        label->fontSize = 20;
    }

    // Builds a fresh list from the world as it is now, without stepping it. A change to the scene
    // shows in the next call, and lists returned earlier keep their content.
    DrawList draw(int w = 540, int h = 960, bool gameOnly = false) {
        DrawList list;
        drawer.build(world, w, h, list, gameOnly);
        return list;
    }
    SceneDrawer drawer;
};

std::vector<Kind> kinds(const DrawList& list) {
    std::vector<Kind> out;
    for (const auto& r : list.requests()) out.push_back(r.kind);
    return out;
}

}  // namespace

TEST(SceneDrawerTest, TheWorldComesFirstInSortingOrderThenTheCanvasesInTheirs) {
    Scene s;
    DrawList list = s.draw();
    ASSERT_EQ(kinds(list),
              (std::vector<Kind>{Kind::Fill, Kind::Image, Kind::Image, Kind::Fill, Kind::Text, Kind::Image}));
    const auto& r = list.requests();
    // The camera's colour over the whole canvas, only where the world leaves gaps.
    EXPECT_TRUE(r[0].background);
    EXPECT_EQ(r[0].bounds, (Rect{0, 0, 540, 960}));
    // A world unit is 96 pixels here (10 units of height on 960): the sprite sits on its position.
    EXPECT_EQ(r[1].path, "Sprites/back");
    // The sprite is 2 by 1 units, so 192 by 96 pixels, and stands one unit right of the middle:
    // its centre is at x 366, and half the width back from there is 270.
    EXPECT_EQ(r[1].bounds, (Rect{270 + 96 - 96, 480 - 48, 192, 96}));
    EXPECT_EQ(r[2].path, "Sprites/front");
    // One unit square in the middle of the screen: 270 - 48 = 222 and 480 - 48 = 432.
    EXPECT_EQ(r[2].bounds, (Rect{222, 432, 96, 96}));
    // The panel's plain colour, then its label in the panel's box; the overlay canvas goes last.
    EXPECT_EQ(r[3].bounds, (Rect{170, 430, 200, 100}));
    EXPECT_FLOAT_EQ(r[3].color.a, 0.5f);
    EXPECT_EQ(r[4].text, "hello");
    EXPECT_EQ(r[4].bounds, (Rect{170, 430, 200, 100}));
    EXPECT_EQ(r[4].fontPixels, 20);
    EXPECT_EQ(r[5].path, "Sprites/frame");
    EXPECT_EQ(r[5].bounds, (Rect{80, 80, 40, 40}));
    for (const auto& req : r) EXPECT_EQ(req.clip, (Rect{0, 0, 540, 960}));
}

TEST(SceneDrawerTest, AWiderScreenGetsBarsAndTheCanvasScaledIntoItsMiddle) {
    Scene s;
    // The height allows a scale of 2 and the width 2.67. The smaller one is used, which makes the
    // canvas 1080 wide and leaves 360 pixels, 180 for each bar.
    DrawList list = s.draw(1440, 1920);  // twice the canvas in height, room for bars on both sides
    const auto& r = list.requests();
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[0].kind, Kind::Fill);
    EXPECT_EQ(r[0].bounds, (Rect{0, 0, 180, 1920}));
    EXPECT_EQ(r[0].clip.w, 0) << "bars lie outside the canvas' clip";
    EXPECT_EQ(r[1].bounds, (Rect{1260, 0, 180, 1920}));
    EXPECT_EQ(r[2].bounds, (Rect{180, 0, 1080, 1920})) << "the background over the canvas";
    EXPECT_EQ(r[2].clip, (Rect{180, 0, 1080, 1920}));
    // The box from (80, 80) doubles to (160, 160), then moves right by the width of the bar. The
    // sides double from 40 to 80.
    EXPECT_EQ(list.requests().back().bounds, (Rect{180 + 160, 160, 80, 80})) << "the frame, scaled by two";
}

TEST(SceneDrawerTest, AFlippedOrTurnedSpriteAndAFadeAreInTheList) {
    Scene s;
    s.front->transform().localScale = {-1, 1, 1};
    s.front->transform().localEulerAngles = {0, 0, 30};
    // With a duration of 0 the fade is at its full strength at once, so it can be drawn without
    // stepping the world.
    s.world.screenFade().fadeTo({0, 0, 0, 0.25f}, 0);
    DrawList list = s.draw();
    // The third request, after the background and the sprite with the lower sorting order.
    const DrawRequest& front = list.requests()[2];
    EXPECT_TRUE(front.flipX);
    EXPECT_FALSE(front.flipY);
    EXPECT_FLOAT_EQ(front.angle, -30) << "anticlockwise in the world is clockwise on the screen";
    // A turned picture does not fill its upright bounds, so it may not be taken to cover what lies
    // behind it.
    EXPECT_FALSE(front.mayBeOpaque);
    const DrawRequest& fade = list.requests().back();
    EXPECT_EQ(fade.kind, Kind::Fill);
    EXPECT_EQ(fade.bounds, (Rect{0, 0, 540, 960}));
    EXPECT_FLOAT_EQ(fade.color.a, 0.25f) << "the fade over everything";
}

TEST(SceneDrawerTest, ACaptureOfTheGameLeavesOutThePhonesOverlays) {
    Scene s;
    s.overlay->getComponent<Canvas>()->nativeOverlay = true;
    // Marking the canvas changes nothing on the screen itself: all six requests are still there.
    // Only the capture leaves out the frame.
    EXPECT_EQ(s.draw().size(), 6u);
    DrawList game = s.draw(540, 960, true);
    EXPECT_EQ(game.size(), 5u);
    for (const auto& r : game.requests()) EXPECT_NE(r.path, "Sprites/frame");
}

TEST(SceneDrawerTest, TheFingerprintFollowsWhatIsDrawn) {
    Scene s;
    uint64_t first = s.draw().fingerprint();
    EXPECT_EQ(s.draw().fingerprint(), first) << "the same scene twice";

    s.front->transform().localPosition = {0.5f, 0, 0};
    uint64_t moved = s.draw().fingerprint();
    EXPECT_NE(moved, first) << "a moved sprite";
    s.front->transform().localPosition = {0, 0, 0};
    // The value depends on what is in the list, not on how often the scene was changed, so a
    // sprite that returns to its place gives the old fingerprint again.
    EXPECT_EQ(s.draw().fingerprint(), first) << "moved back";

    struct Change {
        const char* what;
        std::function<void(Scene&)> apply;
    };
    // One change for each kind of thing the fingerprint has to notice. The last one leaves the
    // same pictures at the same places: with 9 against 5 the back sprite is drawn over the front
    // one, so the order has to count too.
    const Change changes[] = {
        {"a new text", [](Scene& sc) { sc.label->text = "hullo"; }},
        {"a text colour", [](Scene& sc) { sc.label->color.r = 0.9f; }},
        {"a sprite's image",
         [](Scene& sc) { sc.back->getComponent<SpriteRenderer>()->sprite = "Sprites/other"; }},
        {"a hidden canvas", [](Scene& sc) { sc.overlay->setActive(false); }},
        {"swapped sorting orders",
         [](Scene& sc) { sc.back->getComponent<SpriteRenderer>()->sortingOrder = 9; }},
    };
    for (const auto& c : changes) {
        // A new scene for every change, so that the effects do not add up and each one has to
        // alter the fingerprint by itself.
        Scene changed;
        c.apply(changed);
        EXPECT_NE(changed.draw().fingerprint(), first) << c.what;
    }
    // At 600 by 960 the scale stays 1, but bars of 30 pixels appear at the sides and everything
    // moves right.
    EXPECT_NE(s.draw(600, 960).fingerprint(), first) << "another screen size";
}

TEST(SceneDrawerTest, NineSlicesTheDefaultFontAndParticlesFollowTheGamesData) {
    Scene s;
    Object& panel = s.label->object();
    panel.getComponent<Image>()->sprite = "Sprites/panel";
    auto& emitter = s.world.createObject("sparks").addComponent<ParticleSystem>();
    // Particles must exist already, before any step. With none, the count at the end would compare
    // 0 with 0 and prove nothing.
    ASSERT_FALSE(emitter.particles().empty());
    auto findAll = [](const DrawList& list, Kind kind) {
        std::vector<DrawRequest> out;
        for (const auto& r : list.requests())
            if (r.kind == kind) out.push_back(r);
        return out;
    };
    {
        DrawList plain = s.draw(1080, 1920);
        EXPECT_TRUE(findAll(plain, Kind::NineSlice).empty()) << "no slices set: drawn whole";
        EXPECT_EQ(findAll(plain, Kind::Text).at(0).path, "");
        // The two world sprites, the frame, and the panel, which has a sprite now and so is no
        // longer a plain fill.
        EXPECT_EQ(findAll(plain, Kind::Image).size(), 4u) << "particles without an image draw nothing";
    }
    CanvasSettings& art = s.world.canvasSettings();
    // Looked up by the path of the sprite, so the panel is drawn in slices without any change to
    // its Image.
    art.nineSlices["Sprites/panel"] = {10, 20, 30, 40};
    art.defaultFont = "Font/test";
    emitter.sprite = "Sprites/spark";
    DrawList list = s.draw(1080, 1920);
    auto slices = findAll(list, Kind::NineSlice);
    ASSERT_EQ(slices.size(), 1u);
    EXPECT_EQ(slices[0].path, "Sprites/panel");
    // At 1080 by 1920 the scale is 2, so the panel's box (170, 430, 200, 100) doubles in every
    // number.
    EXPECT_EQ(slices[0].bounds, (Rect{340, 860, 400, 200}));
    EXPECT_EQ((std::vector<float>(slices[0].margins, slices[0].margins + 4)),
              (std::vector<float>{10, 20, 30, 40}));
    // The margins stay in the picture's own pixels and the scale travels beside them. Scaling the
    // margins as well would count it twice.
    EXPECT_FLOAT_EQ(slices[0].scale, 2) << "the caps keep their size on the canvas";
    EXPECT_EQ(findAll(list, Kind::Text).at(0).path, "Font/test");
    // The label's size of 20 times the canvas scale of 2.
    EXPECT_EQ(findAll(list, Kind::Text).at(0).fontPixels, 40);
    s.label->font = "Font/own";
    EXPECT_EQ(findAll(s.draw(), Kind::Text).at(0).path, "Font/own") << "a label naming its font keeps it";
    size_t sparks = 0;
    for (const auto& r : findAll(list, Kind::Image)) sparks += r.path == "Sprites/spark";
    // One image for each particle, counted by path because the list also holds the scene's other
    // pictures.
    EXPECT_EQ(sparks, emitter.particles().size());
}
