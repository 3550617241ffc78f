// The growth album's page (a template the menu's dispatcher opens).
#include <string>

#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "ui/AlbumPanel.h"

namespace scenes {

namespace {

engine::Object* buildAlbumPanel(engine::World& world) {
    engine::Object& root = panelRoot(world, "AlbumPanel", "album");
    auto& panel = root.addComponent<AlbumPanel>();
    auto addButton = [&](engine::Object& parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                         const char* background) -> engine::Object& {
        return panelButton(world, parent, panel, name, pos, size, background).object();
    };

    // The card stays clear of the bottom of the screen, where the SDK may show its native ad.
    const engine::Vec2 cardSize{500, 700};
    const engine::Vec2 cardAt{0, -100};
    engine::Object& card = scenes::card(world, root, cardAt, cardSize, "Sprites/UI/panel");
    const float top = -cardSize.y / 2;
    label(world, card, "title", {0, top + 50}, {380, 50}, 34, "ALBUM_TITLE");
    buttonIcon(world,
               panelButton(world, card, panel, "close", {cardSize.x / 2 - 46, top + 46}, {64, 64},
                           "Sprites/UI/button_round"),
               "Sprites/UI/icon_menu_close", 44);

    // The two sections: the pet now in the home, and the pets before it. Under them the section's
    // heading (the pet's name and dates).
    engine::Object& tabs = box(world, card, "tabs", {0, top + 140}, {460, 96});
    panel.tabs = tabs.handle();
    engine::Object& current = addButton(tabs, "current", {-113, -20}, {216, 56}, "Sprites/UI/button");
    label(world, current, "Text", {0, 0}, {200, 50}, 22, "ALBUM_TAB_CURRENT");
    panel.currentTab = current.handle();
    engine::Object& earlier = addButton(tabs, "earlier", {113, -20}, {216, 56}, "Sprites/UI/button");
    label(world, earlier, "Text", {0, 0}, {200, 50}, 22, "ALBUM_TAB_EARLIER");
    panel.earlierTab = earlier.handle();
    panel.heading = engine::handleOf(&label(world, tabs, "heading", {0, 30}, {450, 32}, 20));

    // The photo grid: two columns of three, each photo with its day, size and date beside it.
    engine::Object& grid = box(world, card, "grid", {0, 47}, {460, 430});
    panel.grid = grid.handle();
    for (int i = 0; i < AlbumPanel::kPerPage; ++i) {
        float x = (i % 2 == 0) ? -113.0f : 113.0f;
        float y = -143.0f + static_cast<float>(i / 2) * 143.0f;
        engine::Object& cell =
            addButton(grid, "photo_" + std::to_string(i), {x, y}, {216, 134}, "Sprites/UI/input");
        engine::Object& pic = box(world, cell, "picture", {-70, 2}, panel.cellPictureSize);
        auto& raw = pic.addComponent<engine::RawImage>();
        raw.raycastTarget = false;
        engine::Text& note = label(world, cell, "Text", {30, 2}, {136, 104}, 18);
        note.align = engine::TextAlign::Left;
        panel.cells.push_back({cell.handle(), engine::handleOf(&raw), engine::handleOf(&note)});
    }
    panel.emptyLabel = engine::handleOf(&label(world, grid, "empty", {0, -40}, {420, 120}, 24));

    engine::Object& timeline = box(world, card, "timeline", {0, 0}, {460, 540});
    timeline.setActive(false);
    engine::Text& lines = label(world, timeline, "Text", {0, 0}, {440, 520}, 22);
    lines.valign = engine::TextVAlign::Top;
    panel.timeline = timeline.handle();
    panel.timelineText = engine::handleOf(&lines);

    // Along the bottom: previous page, the page count, the other view, next page.
    const float bottom = cardSize.y / 2 - 50;
    panel.prev = addButton(card, "prev", {-190, bottom}, {80, 64}, "Sprites/UI/button").handle();
    label(world, *panel.prev, "Text", {0, 0}, {80, 60}, 28).text = "<";
    panel.pageLabel = engine::handleOf(&label(world, card, "page", {-95, bottom}, {100, 40}, 22));
    engine::Object& view = addButton(card, "view", {60, bottom}, {200, 64}, "Sprites/UI/button");
    panel.viewButtonLabel = engine::handleOf(&label(world, view, "Text", {0, 0}, {190, 60}, 22));
    panel.next = addButton(card, "next", {190, bottom}, {80, 64}, "Sprites/UI/button").handle();
    label(world, *panel.next, "Text", {0, 0}, {80, 60}, 28).text = ">";

    // One photo in full over the card; a tap anywhere on it goes back to the grid.
    engine::Object& full = addButton(root, "full", cardAt, cardSize, "");
    full.getComponent<engine::Image>()->color = {0.1f, 0.1f, 0.12f, 0.95f};
    engine::Object& big = box(world, full, "picture", {0, -30}, panel.fullPictureSize);
    auto& bigRaw = big.addComponent<engine::RawImage>();
    bigRaw.raycastTarget = false;
    engine::Text& bigNote = label(world, full, "Text", {0, cardSize.y / 2 - 34}, {460, 56}, 22);
    bigNote.color = {1, 1, 1, 1};
    full.setActive(false);
    panel.full = full.handle();
    panel.fullPicture = engine::handleOf(&bigRaw);
    panel.fullLabel = engine::handleOf(&bigNote);
    return &root;
}

}  // namespace

// Registers the builder, not a built page; whoever opens the album must ask for this exact name.
void registerAlbumTemplates(engine::Resources& resources) {
    resources.registerTemplate("UI/AlbumPanel", buildAlbumPanel);
}

}  // namespace scenes
