// Keyboard play's focus: which controls it visits and in what order, what the keys do, and how it
// follows panels opening and closing.
#include <gtest/gtest.h>

#include <map>

#include "engine/Input.h"
#include "engine/NullServices.h"
#include "engine/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/SceneDrawer.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

struct Screen540 {
    BlankScreen blank{540, 960};
};

// A main screen of three buttons in a row and one above them, and a panel (a backdrop, a card with
// two buttons) that starts closed.
struct FocusWorld : Screen540, World {
    std::map<std::string, int> clicks;
    Object* panel = nullptr;

    FocusWorld() : World(services()) {
        canvasSettings().referenceSize = {540, 960};
        ui::installEventSystem(*this);
        ui::installKeyboardFocus(*this, {{Key::F, {"food"}}, {Key::M, {"menu", "close"}}});
        auto& canvas = createObject("Canvas");
        canvas.addComponent<Canvas>();
        canvas.addComponent<UIRect>().setStretch();
        button(canvas, "food", {100, 880});
        button(canvas, "water", {270, 880});
        button(canvas, "menu", {440, 880});
        button(canvas, "top", {270, 100});
        panel = &createObject("Panel", &canvas.transform());
        panel->addComponent<UIRect>().setStretch();
        panel->addComponent<Image>();
        panel->addComponent<Button>();  // a tap beside the card
        button(*panel, "ok", {200, 500});
        button(*panel, "close", {340, 505});  // a little lower: still the same row
        panel->setActive(false);
    }
    WorldServices services() {
        WorldServices s;
        s.screen = &blank;
        return s;
    }
    void button(Object& parent, const std::string& name, Vec2 centre) {
        auto& o = createObject(name, &parent.transform());
        o.addComponent<UIRect>().setFixed({0, 0}, centre, {120, 80});
        o.addComponent<Image>();
        o.addComponent<Button>().onClick.add([this, name] { ++clicks[name]; });
    }
    void key(Key k) {
        input().keyDown(k);
        input().keyUp(k);
        step(1.0 / 60);
        input().endFrame();
    }
    std::string focus() {
        Object* o = ui::shownFocus(*this);
        return o ? o->name() : "-";
    }
};

}  // namespace

TEST(KeyboardFocus, TabVisitsEveryReachableControlInReadingOrderAndEnterPresses) {
    FocusWorld w;
    EXPECT_EQ(w.focus(), "-");
    w.key(Key::Tab);  // the first key only shows the ring
    EXPECT_EQ(w.focus(), "top");
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        w.key(Key::Tab);
        seen.push_back(w.focus());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"food", "water", "menu", "top"}));
    w.key(Key::BackTab);
    EXPECT_EQ(w.focus(), "menu");
    // Arrows: the nearest control that way, nothing beyond the edge.
    w.key(Key::Left);
    EXPECT_EQ(w.focus(), "water");
    w.key(Key::Up);
    EXPECT_EQ(w.focus(), "top");
    w.key(Key::Up);
    EXPECT_EQ(w.focus(), "top");
    w.key(Key::Down);
    EXPECT_EQ(w.focus(), "water");
    w.key(Key::Enter);
    w.key(Key::Space);
    EXPECT_EQ(w.clicks["water"], 2);

    // A tap hides the ring; the next Enter only brings it back.
    w.input().pointerDown({5, 5});
    w.step(1.0 / 60);
    w.input().endFrame();
    EXPECT_EQ(w.focus(), "-");
    w.key(Key::Enter);
    EXPECT_EQ(w.focus(), "top");
    EXPECT_EQ(w.clicks["top"], 0);
}

TEST(KeyboardFocus, AnOpenPanelTakesTheFocusAndShortcutsPressOnlyWhatATapCouldReach) {
    FocusWorld w;
    w.key(Key::Tab);
    w.key(Key::Tab);
    EXPECT_EQ(w.focus(), "food");
    w.panel->setActive(true);
    w.step(1.0 / 60);
    // The focused button is under the panel now: the ring moves to the panel's first button; the
    // backdrop is never visited.
    EXPECT_EQ(w.focus(), "ok");
    w.key(Key::Tab);
    EXPECT_EQ(w.focus(), "close");
    w.key(Key::Tab);
    EXPECT_EQ(w.focus(), "ok");
    EXPECT_EQ(ui::focusTargets(w).size(), 2u);

    // F cannot reach the food under the panel; M presses the first of its controls it can reach.
    w.key(Key::F);
    EXPECT_EQ(w.clicks["food"], 0);
    w.key(Key::M);
    EXPECT_EQ(w.clicks["menu"], 0);
    EXPECT_EQ(w.clicks["close"], 1);
    w.panel->setActive(false);
    w.key(Key::F);
    w.key(Key::M);
    EXPECT_EQ(w.clicks["food"], 1);
    EXPECT_EQ(w.clicks["menu"], 1);

    // A button that cannot be pressed is not visited.
    w.panel->setActive(false);
    w.findObject("water")->getComponent<Button>()->interactable = false;
    std::vector<std::string> names;
    for (Object* o : ui::focusTargets(w)) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"top", "food", "menu"}));
}

TEST(KeyboardFocus, TheRingIsDrawnAroundTheFocusedControlOnlyWhileShown) {
    FocusWorld w;
    SceneDrawer drawer;
    DrawList list;
    auto outlines = [&] {
        drawer.build(w, 540, 960, list);
        std::vector<Rect> rings;
        for (const auto& r : list.requests())
            if (r.kind == DrawRequest::Kind::Outline) rings.push_back(r.bounds);
        return rings;
    };
    EXPECT_TRUE(outlines().empty());
    w.key(Key::Tab);
    auto rings = outlines();
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0], (Rect{210, 60, 120, 80}));  // around "top"
    EXPECT_LT(rings[1].x, rings[0].x);
}
