// Build index 0, "Loading": the publisher's loading screen with its progress bar.
#include "shell/LoadingScene.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"

namespace scenes {

// Builds the picture first and the LoadingScene component last, because that component takes
// handles to the bar and the progress text, which must exist by then.
void buildLoading(engine::World& world) {
    constexpr float kBarWidth = 400, kBarHeight = 32, kBarLeft = 70, kBarTop = 700;

    engine::Object& canvas = backdropCanvas(world, "Sprites/Loading/bg");

    box(world, canvas, "logo", {270, 380}, {400, 200}, kTopLeft).addComponent<engine::Image>().sprite =
        "Sprites/Loading/logo";

    // With the top left as pivot too, the position is the track's corner: it spans x 70 to 470,
    // leaving 70 units on either side of the 540-unit canvas.
    engine::Object& track =
        box(world, canvas, "bar_bg", {kBarLeft, kBarTop}, {kBarWidth, kBarHeight}, kTopLeft, kTopLeft);
    track.addComponent<engine::Image>().sprite = "Sprites/Loading/bar_bg";
    auto& bar = track.addComponent<LoadingBar>();
    bar.fullWidth = kBarWidth;
    engine::Object& fill = world.createObject("bar_fill", &track.transform());
    auto& fillRect = fill.addComponent<engine::UIRect>();
    // Both x anchors sit on the track's left edge and the offsets are zero, so the fill starts
    // with no width but the track's full height.
    fillRect.anchorMin = {0, 0};
    fillRect.anchorMax = {0, 1};
    fillRect.offsetMin = {0, 0};
    fillRect.offsetMax = {0, 0};
    fill.addComponent<engine::Image>().sprite = "Sprites/Loading/bar_fill";
    bar.fill = engine::handleOf(&fillRect);

    // The language's font; the scene fills the text.
    engine::Text& text =
        label(world, canvas, "progressText", {270, kBarTop + 70}, {400, 48}, 28, "", kTopLeft);
    label(world, canvas, "tip", {270, kBarTop + 130}, {480, 40}, 22, "LOADING_WAIT", kTopLeft);

    engine::Object& manager = world.createObject("LoadingScene");
    auto& loading = manager.addComponent<LoadingScene>();
    loading.progress = engine::handleOf(&bar);
    loading.progressText = engine::handleOf(&text);
    loading.nextSceneIndex = kBootIndex;
}

}  // namespace scenes
