// A toast never covers the button row: on a phone's screen and a window's of other shapes, with the
// banner's strip under the game and without it, the toast lies wholly above the row and its captions.
#include <gtest/gtest.h>

#include "engine/NullServices.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "shell/kel/ToolManager.h"
#include "support/GameFixture.h"

namespace {

// A canvas rectangle of the game (or, `overlay`, of the phone's side) in screen pixels.
engine::Rect onScreen(const engine::World& world, const engine::Rect& r, bool overlay) {
    const engine::ui::Viewport v = overlay ? engine::ui::overlayViewport(world) : engine::ui::viewport(world);
    const engine::Vec2 a = v.toScreen({r.x, r.y}), b = v.toScreen({r.x + r.w, r.y + r.h});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// The row of main buttons with everything drawn on it (the captions hang below the buttons).
engine::Rect rowOnScreen(engine::World& world) {
    engine::Object* row = world.findObject("buttons");
    EXPECT_NE(row, nullptr);
    if (!row) return {};
    float top = 1e9f, bottom = -1e9f;
    for (auto* rect : row->getComponentsInChildren<engine::UIRect>()) {
        if (!rect->object().activeInHierarchy()) continue;
        const engine::Rect r = rect->rect();
        top = std::min(top, r.y);
        bottom = std::max(bottom, r.y + r.h);
    }
    return onScreen(world, {0, top, 540, bottom - top}, false);
}

}  // namespace

TEST(ToastPlacement, AToastLiesAboveTheButtonRowWhateverTheScreenAndTheBanner) {
    struct Screen {
        int w, h;
    };
    const Screen screens[] = {{540, 960}, {1080, 2400}, {720, 1280}, {1200, 800}, {450, 1000}, {2000, 900}};
    for (bool banner : {true, false}) {
        GameFixture fx;
        engine::WorldScope running{fx.world()};
        fx.boot();
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) +
                         (banner ? " with the banner" : ""));
            auto* screen = dynamic_cast<engine::BlankScreen*>(&fx.world().screen());
            ASSERT_NE(screen, nullptr);
            screen->resize(s.w, s.h);
            fx.step(2);
            // Without the banner's view (a phone where it did not load) the game has the whole screen.
            if (!banner) fx.world().canvasSettings().bottomStrip = 0;
            Kel::ToolManager::Instance()->ShowToast("Photo saved to your gallery");
            fx.step(1);
            engine::Object* toast = fx.world().findObject("SdkToast");
            ASSERT_NE(toast, nullptr);
            engine::Object* plate = toast->findDescendant("toast");
            ASSERT_NE(plate, nullptr);
            const engine::Rect t = onScreen(fx.world(), plate->getComponent<engine::UIRect>()->rect(), true);
            const engine::Rect row = rowOnScreen(fx.world());
            EXPECT_LT(t.y + t.h, row.y) << "toast " << t.y << "+" << t.h << ", row from " << row.y;
            // Still near the bottom of the game, where a toast is looked for: in its lower third.
            const engine::Rect game = onScreen(fx.world(), {0, 0, 540, 960}, false);
            EXPECT_GT(t.y, game.y + game.h * 2 / 3);
        }
    }
}
