// Build index 0, "Loading": the publisher's loading screen with its progress bar.
#include "shell/LoadingScene.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "text/TextStringReplacer.h"

namespace scenes {

namespace {
// Anchors the box to the parent's top left, with pivot choosing which point of the box sits at
// pos. By default that is the centre: the logo at (270, 380), 400 by 200, covers x 70 to 470 and y
// 280 to 480.
engine::Object& place(engine::World& world, engine::Object& parent, const char* name, engine::Vec2 pos,
                      engine::Vec2 size, engine::Vec2 pivot = {0.5f, 0.5f}) {
    engine::Object& o = world.createObject(name, &parent.transform());
    o.addComponent<engine::UIRect>().setFixed({0, 0}, pos, size, pivot);
    return o;
}
}  // namespace

void buildLoading(engine::World& world) {
    // The bar is placed by its top left corner, so a left of 70 puts its middle at 70 + 400 / 2 =
    // 270, in line with the logo and the texts.
    constexpr float kBarWidth = 400, kBarHeight = 32, kBarLeft = 70, kBarTop = 700;

    engine::Object& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::UIRect>().setStretch();

    engine::Object& bg = world.createObject("bg", &canvas.transform());
    bg.addComponent<engine::UIRect>().setStretch();
    bg.addComponent<engine::Image>().sprite = "Sprites/Loading/bg";

    place(world, canvas, "logo", {270, 380}, {400, 200}).addComponent<engine::Image>().sprite =
        "Sprites/Loading/logo";

    engine::Object& track =
        place(world, canvas, "bar_bg", {kBarLeft, kBarTop}, {kBarWidth, kBarHeight}, {0, 0});
    track.addComponent<engine::Image>().sprite = "Sprites/Loading/bar_bg";
    auto& bar = track.addComponent<LoadingBar>();
    // The bar needs the track's width given to it, because the fill itself starts with none.
    bar.fullWidth = kBarWidth;
    engine::Object& fill = world.createObject("bar_fill", &track.transform());
    auto& fillRect = fill.addComponent<engine::UIRect>();
    // Both anchors lie on the track's left edge, from top to bottom, so the fill keeps the track's
    // height and its width comes from the offsets alone. With all offsets zero it starts empty.
    fillRect.anchorMin = {0, 0};
    fillRect.anchorMax = {0, 1};
    fillRect.offsetMin = {0, 0};
    fillRect.offsetMax = {0, 0};
    fill.addComponent<engine::Image>().sprite = "Sprites/Loading/bar_fill";
    bar.fill = engine::handleOf(&fillRect);

    engine::Object& label = place(world, canvas, "progressText", {270, kBarTop + 70}, {400, 48});
    auto& text = label.addComponent<engine::Text>();
    text.font = "Font/ja/1";
    text.fontSize = 28;
    label.addComponent<TextStringReplacer>("");  // the language's font; the scene fills the text

    engine::Object& tip = place(world, canvas, "tip", {270, kBarTop + 130}, {480, 40});
    auto& tipText = tip.addComponent<engine::Text>();
    tipText.font = "Font/ja/1";
    tipText.fontSize = 22;
    tip.addComponent<TextStringReplacer>("LOADING_WAIT");

    // Made last, because it takes handles to the bar and the progress text; it leads on to the
    // Boot scene, which picks between welcome and main.
    engine::Object& manager = world.createObject("LoadingScene");
    auto& loading = manager.addComponent<LoadingScene>();
    loading.progress = engine::handleOf(&bar);
    loading.progressText = engine::handleOf(&text);
    loading.nextSceneIndex = kBootIndex;
}

}  // namespace scenes
