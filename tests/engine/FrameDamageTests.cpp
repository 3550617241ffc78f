// What the kept canvas draws again, without a window: the boxes where a frame differs from the one
// shown, the tiles of a living home's new frame, what lies hidden under an opaque picture, and what
// goes to a back buffer of each age.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/FrameDamage.h"
#include "engine/render/TileHashes.h"

namespace engine {
void PrintTo(const PixelBox& b, std::ostream* os) {
    *os << "[" << b.x0 << "," << b.x1 << ")x[" << b.y0 << "," << b.y1 << ")";
}
}  // namespace engine

using namespace engine;
using Kind = DrawRequest::Kind;
using Boxes = std::vector<PixelBox>;

namespace {

constexpr int kW = 450, kH = 800;

// One frame's list with the textures its requests resolved to.
struct Frame {
    DrawList list;
    std::vector<DrawnTexture> textures;

    Frame& fill(Rect r, Color c = Color::black(), bool background = false) {
        list.add(Kind::Fill, r, c, {}).background = background;
        textures.push_back({});
        return *this;
    }
    Frame& image(const std::string& path, Rect r, DrawnTexture tex, Color c = Color::white(),
                 float angle = 0) {
        DrawRequest& q = list.add(Kind::Image, r, c, {});
        q.path = path;
        q.pixelSize = {r.w, r.h};
        q.angle = angle;
        textures.push_back(tex);
        return *this;
    }
    // A small sprite with a texture of its own size (blended, not tiled).
    Frame& sprite(Rect r, uint64_t id = 7) {
        return image("Sprites/pet", r, {id, static_cast<int>(r.w), static_cast<int>(r.h), false, id, false});
    }
};

// The tiles of pictures made from pixels, as an image cache keeps them.
struct Tiles : PictureTiles {
    std::map<uint64_t, TileHashes> bySerial;
    bool differingTiles(uint64_t was, uint64_t now, std::vector<PixelBox>& out) const override {
        auto a = bySerial.find(was), b = bySerial.find(now);
        if (a == bySerial.end() || b == bySerial.end()) return false;
        return TileHashes::differing(a->second, b->second, out);
    }
    // A `w` x `h` picture of one colour but for the pixels listed.
    void add(uint64_t serial, int w, int h, const std::vector<std::pair<int, int>>& spots = {}) {
        std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xff336699u);
        for (auto [x, y] : spots) px[static_cast<size_t>(y) * w + x] = 0xffffffffu;
        TileHashes t(w, h);
        for (int y = 0; y < h; ++y) t.addRow(y, px.data() + static_cast<size_t>(y) * w);
        bySerial[serial] = std::move(t);
    }
};

// The damage after `first` was shown and `second` measured.
Boxes changed(const Frame& first, const Frame& second, const PictureTiles* tiles = nullptr) {
    FrameDamage d;
    d.measure(first.list, first.textures, kW, kH);
    d.shown();
    d.measure(second.list, second.textures, kW, kH);
    EXPECT_TRUE(d.knowsShown());
    return d.changedBoxes(tiles);
}

// The living home: a full-window opaque picture drawn pixel for pixel, its frame numbered `serial`.
DrawnTexture home(uint64_t serial, int w = kW, int h = kH) {
    return {100 + serial, w, h, true, serial, true};
}

}  // namespace

TEST(FrameDamage, ARequestThatMovesChangesWhereItWasAndWhereItIsNow) {
    auto scene = [](Rect pet) {
        Frame f;
        f.fill({0, 0, kW, kH}).sprite(pet);
        return f;
    };
    // Each box has a pixel of margin; far apart they stay two boxes, close together they are one.
    EXPECT_EQ(changed(scene({100, 100, 40, 40}), scene({300, 500, 40, 40})),
              (Boxes{{99, 99, 141, 141}, {299, 499, 341, 541}}));
    EXPECT_EQ(changed(scene({100, 100, 40, 40}), scene({110, 100, 40, 40})), (Boxes{{99, 99, 151, 141}}));
    // Half a pixel: both pixels it straddles, and the box stays within the screen.
    EXPECT_EQ(changed(scene({100.5f, 100, 40, 40}), scene({100, 100, 40, 40})), (Boxes{{99, 99, 142, 141}}));
    EXPECT_EQ(changed(scene({420, 780, 40, 40}), scene({421, 780, 40, 40})), (Boxes{{419, 779, kW, kH}}));
    // A new tint or texture changes the request in place; nothing at all changes nothing.
    Frame tinted = scene({100, 100, 40, 40});
    tinted.list[1].color = {1, 0, 0, 1};
    EXPECT_EQ(changed(scene({100, 100, 40, 40}), tinted), (Boxes{{99, 99, 141, 141}}));
    Frame other;
    other.fill({0, 0, kW, kH}).sprite({100, 100, 40, 40}, 8);
    EXPECT_EQ(changed(scene({100, 100, 40, 40}), other), (Boxes{{99, 99, 141, 141}}));
    EXPECT_EQ(changed(scene({100, 100, 40, 40}), scene({100, 100, 40, 40})), Boxes{});
}

TEST(FrameDamage, BoxesMergeWithinTheGapAndManyBecomeTheirCommonBox) {
    // Two sprites changing at a distance: their boxes (a pixel of margin each) merge when the gap
    // between them is at most kMergeGap pixels, whichever side the second one is on.
    const int sides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& side : sides) {
        for (int gap : {FrameDamage::kMergeGap, FrameDamage::kMergeGap + 1}) {
            SCOPED_TRACE(testing::Message() << "side " << side[0] << "," << side[1] << ", gap " << gap);
            // The first box is [199, 221) both ways; the second as far from it as `gap` says.
            const float step = static_cast<float>(22 + gap);
            const Rect first{200, 200, 20, 20}, second{200 + side[0] * step, 200 + side[1] * step, 20, 20};
            Frame a, b;
            a.sprite(first).sprite(second);
            b.sprite(first, 8).sprite(second, 8);
            Boxes boxes = changed(a, b);
            if (gap == FrameDamage::kMergeGap) {
                const PixelBox one{
                    199 + std::min(side[0], 0) * (22 + gap), 199 + std::min(side[1], 0) * (22 + gap),
                    221 + std::max(side[0], 0) * (22 + gap), 221 + std::max(side[1], 0) * (22 + gap)};
                EXPECT_EQ(boxes, Boxes{one});
            } else {
                EXPECT_EQ(boxes.size(), 2u);
            }
        }
    }
    // Sprites far apart each changing in place: up to kMaxBoxes boxes, one more and a single box.
    for (size_t n : {FrameDamage::kMaxBoxes, FrameDamage::kMaxBoxes + 1}) {
        SCOPED_TRACE(n);
        Frame a, b;
        for (size_t i = 0; i < n; ++i) {
            Rect r{static_cast<float>(i % 3) * 150, static_cast<float>(i / 3) * 150, 10, 10};
            a.sprite(r);
            b.sprite(r, 8);
        }
        Boxes boxes = changed(a, b);
        if (n == FrameDamage::kMaxBoxes)
            EXPECT_EQ(boxes.size(), n);
        else
            EXPECT_EQ(boxes, (Boxes{{0, 0, 311, 311}}));
    }
}

TEST(FrameDamage, WhatCameOrWentChangesOnlyBetweenTheCommonStartAndEnd) {
    Frame three, two, added;
    three.fill({0, 0, kW, kH}).sprite({10, 10, 20, 20}).sprite({200, 200, 20, 20}).sprite({400, 700, 20, 20});
    two.fill({0, 0, kW, kH}).sprite({10, 10, 20, 20}).sprite({400, 700, 20, 20});
    EXPECT_EQ(changed(three, two), (Boxes{{199, 199, 221, 221}}));
    added.fill({0, 0, kW, kH}).sprite({10, 10, 20, 20}).sprite({50, 60, 20, 20}).sprite({400, 700, 20, 20});
    EXPECT_EQ(changed(two, added), (Boxes{{49, 59, 71, 81}}));
}

TEST(FrameDamage, ALivingHomeFrameThatChangesOneTileRedrawsExactlyThatTile) {
    Tiles tiles;
    tiles.add(1, kW, kH);
    tiles.add(2, kW, kH, {{200, 37}});             // one pixel: the tile [192, 208) x [32, 48)
    tiles.add(3, kW, kH, {{449, 799}, {0, 0}});    // the corner tiles, the right one 2 pixels wide
    tiles.add(4, kW, kH, {{200, 37}, {216, 40}});  // two tiles side by side: one run
    auto frame = [](uint64_t serial, float y = 0) {
        Frame f;
        f.fill({0, 0, kW, kH}, Color::black(), true)
            .image("Home/level3_" + std::to_string(serial), {0, y, kW, kH}, home(serial))
            .sprite({180, 300, 60, 60});
        f.list[1].mayBeOpaque = f.list[1].hidesBackground = true;
        return f;
    };
    // Only the tile, with the pixel of margin any request has, though the home's whole box is the
    // request that changed; the pet and the background are left alone.
    EXPECT_EQ(changed(frame(1), frame(2), &tiles), (Boxes{{191, 31, 209, 49}}));
    EXPECT_EQ(changed(frame(2), frame(1), &tiles), (Boxes{{191, 31, 209, 49}}));
    EXPECT_EQ(changed(frame(1), frame(3), &tiles), (Boxes{{0, 0, 17, 17}, {447, 783, kW, kH}}));
    EXPECT_EQ(changed(frame(1), frame(4), &tiles), (Boxes{{191, 31, 225, 49}}));
    // The home lower down (a letterboxed window): its tiles move with it.
    EXPECT_EQ(changed(frame(1, 80), frame(2, 80), &tiles), (Boxes{{191, 111, 209, 129}}));

    // Without tiles to compare, the whole picture counts as changed: no tile source, a picture the
    // source does not know (dropped from the cache), or the home moved.
    const Boxes whole{{0, 0, kW, kH}};
    EXPECT_EQ(changed(frame(1), frame(2)), whole);
    EXPECT_EQ(changed(frame(1), frame(9), &tiles), whole);
    EXPECT_EQ(changed(frame(1, 0), frame(2, 1), &tiles), whole);
    // Not drawn pixel for pixel (stretched, or off whole pixels): no tiles either.
    Frame stretched = frame(2);
    stretched.list[1].bounds.w = kW - 4;
    EXPECT_EQ(changed(frame(1), stretched, &tiles), whole);
    Frame faded1 = frame(1), faded2 = frame(2);
    faded1.list[1].color.a = faded2.list[1].color.a = 0.5f;
    EXPECT_EQ(changed(faded1, faded2, &tiles), (Boxes{{191, 31, 209, 49}})) << "a fade is the same on both";
    Frame fadedMore = frame(2);
    fadedMore.list[1].color.a = 0.4f;
    EXPECT_EQ(changed(faded1, fadedMore, &tiles), whole) << "a fade that changes changes every pixel";
}

TEST(FrameDamage, WhatLiesUnderALaterOpaqueRequestIsNotDrawn) {
    const DrawnTexture opaque{5, 200, 200, true, 5, false}, clear{6, 200, 200, false, 6, false};
    struct Case {
        const char* name;
        Frame frame;  // a sprite at (100, 100), then what may cover it
        PixelBox region;
        bool drawn;
    };
    auto over = [](auto&& add) {
        Frame f;
        f.sprite({100, 100, 40, 40});
        add(f);
        return f;
    };
    const PixelBox all{0, 0, kW, kH};
    std::vector<Case> cases = {
        {"nothing over it", over([](Frame&) {}), all, true},
        {"an opaque picture", over([&](Frame& f) {
             f.image("a", {50, 50, 200, 200}, opaque);
         }),
         all, false},
        {"one with transparent pixels", over([&](Frame& f) {
             f.image("a", {50, 50, 200, 200}, clear);
         }),
         all, true},
        {"a faded one", over([&](Frame& f) {
             f.image("a", {50, 50, 200, 200}, opaque, {1, 1, 1, 0.9f});
         }),
         all, true},
        {"a turned one", over([&](Frame& f) {
             f.image("a", {50, 50, 200, 200}, opaque, Color::white(), 1);
         }),
         all, true},
        {"a full-opacity fill", over([](Frame& f) {
             f.fill({50, 50, 200, 200});
         }),
         all, false},
        {"a background fill", over([](Frame& f) {
             f.fill({50, 50, 200, 200}, Color::black(), true);
         }),
         all, true},
        {"a half-opaque fill", over([](Frame& f) {
             f.fill({50, 50, 200, 200}, {0, 0, 0, 0.5f});
         }),
         all, true},
        // Its margin pixel at 99 is not covered by a picture from 100, nor by one from 99.5.
        {"a picture only over the sprite itself", over([&](Frame& f) {
             f.image("a", {100, 100, 40, 40}, opaque);
         }),
         all, true},
        {"a picture over half its first pixel", over([&](Frame& f) {
             f.image("a", {99.5f, 99.5f, 100, 100}, opaque);
         }),
         all, true},
        {"a picture over all its first pixel", over([&](Frame& f) {
             f.image("a", {99, 99, 100, 100}, opaque);
         }),
         all, false},
        // Covered but for a strip on one side (the sprite touches [99, 141) both ways).
        {"uncovered on the left", over([&](Frame& f) {
             f.image("a", {100, 50, 200, 200}, opaque);
         }),
         all, true},
        {"uncovered at the top", over([&](Frame& f) {
             f.image("a", {50, 100, 200, 200}, opaque);
         }),
         all, true},
        {"uncovered on the right", over([&](Frame& f) {
             f.image("a", {0, 50, 140, 200}, opaque);
         }),
         all, true},
        {"uncovered at the bottom", over([&](Frame& f) {
             f.image("a", {50, 0, 200, 140}, opaque);
         }),
         all, true},
        // Only the part in the region counts.
        {"covered where the region is",
         over([&](Frame& f) {
             f.image("a", {120, 50, 200, 200}, opaque);
         }),
         {125, 110, 135, 120},
         false},
        {"uncovered where the region is",
         over([&](Frame& f) {
             f.image("a", {120, 50, 200, 200}, opaque);
         }),
         {100, 110, 118, 120},
         true},
        {"outside the region", over([](Frame&) {}), {300, 300, 400, 400}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameDamage d;
        d.measure(c.frame.list, c.frame.textures, kW, kH);
        PixelBox clip;
        EXPECT_EQ(d.drawsIn(0, c.region, clip), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(clip, c.region) << "a request without a clip of its own draws in all the region";
        }
    }

    // A clipped request draws only in its clip within the region, and nowhere outside its clip.
    Frame f;
    f.sprite({100, 100, 40, 40});
    f.list[0].clip = {110, 90, 20.5f, 100};
    FrameDamage d;
    d.measure(f.list, f.textures, kW, kH);
    PixelBox clip;
    ASSERT_TRUE(d.drawsIn(0, all, clip));
    EXPECT_EQ(clip, (PixelBox{110, 90, 131, 190}));
    EXPECT_FALSE(d.drawsIn(0, {90, 90, 109, 200}, clip));
}

TEST(FrameDamage, TheWholeScreenIsDrawnUntilAFrameOfItsSizeWasShown) {
    Frame f;
    f.sprite({100, 100, 40, 40});
    FrameDamage d;
    d.measure(f.list, f.textures, kW, kH);
    EXPECT_FALSE(d.knowsShown());
    d.shown();
    d.measure(f.list, f.textures, kW, kH);
    EXPECT_TRUE(d.knowsShown());
    d.measure(f.list, f.textures, kW + 1, kH);
    EXPECT_FALSE(d.knowsShown()) << "a wider window";
    d.measure(f.list, f.textures, kW, kH - 1);
    EXPECT_FALSE(d.knowsShown()) << "a lower window";
    d.measure(f.list, f.textures, kW, kH);
    d.forgetShown();
    EXPECT_FALSE(d.knowsShown()) << "a lost canvas";
}

TEST(FrameDamage, TheBackBufferGetsWhatChangedSinceThePictureItHolds) {
    const PixelBox screen{0, 0, kW, kH}, a{10, 10, 20, 20}, b{100, 100, 120, 120};
    FrameDamage d;
    d.measure(DrawList{}, {}, kW, kH);
    EXPECT_EQ(d.backBufferCopy({screen}, true, 1), Boxes{screen});
    EXPECT_EQ(d.backBufferCopy({a}, false, 1), Boxes{a}) << "the frame shown last: this frame's boxes";
    EXPECT_EQ(d.backBufferCopy({b}, false, 2), (Boxes{b, a})) << "the one before: the last frame's too";
    EXPECT_EQ(d.backBufferCopy({a}, false, 0), Boxes{screen}) << "of no known age: everything";
    EXPECT_EQ(d.backBufferCopy({a}, false, 3), Boxes{screen}) << "three buffers: not kept track of";
    EXPECT_EQ(d.backBufferCopy({b}, true, 2), Boxes{screen}) << "holding something else: everything";
    EXPECT_EQ(d.backBufferCopy({a}, false, 2), (Boxes{a, b}));
}

// A request drawn only whole (a stretched copy on SDL's software renderer, whose clipped copies are
// sampled afresh) is never cut by a changed box: a box touching it takes in all it touches, and
// then whatever else drawn only whole that reaches; the same requests drawn in pieces stay cut.
TEST(FrameDamage, ABoxTouchingARequestDrawnOnlyWholeTakesInAllOfIt) {
    auto scene = [](Rect pet, bool whole) {
        Frame f;
        f.fill({0, 0, kW, kH});
        DrawnTexture panel{9, 50, 50, false, 9, false};
        panel.drawnWhole = whole;
        f.image("Images/panel", {50, 200, 300, 200}, panel);   // stretched from 50x50
        f.image("Images/panel", {300, 380, 100, 100}, panel);  // overlapping the first
        f.sprite(pet);
        return f;
    };
    // The pet moves within the first panel: with pieces, only its boxes.
    EXPECT_EQ(changed(scene({100, 250, 20, 20}, false), scene({104, 250, 20, 20}, false)),
              (Boxes{{99, 249, 125, 271}}));
    // Drawn only whole: the first panel's whole footprint, and the second one's it overlaps.
    EXPECT_EQ(changed(scene({100, 250, 20, 20}, true), scene({104, 250, 20, 20}, true)),
              (Boxes{{49, 199, 401, 481}}));
    // Far from either, nothing grows.
    EXPECT_EQ(changed(scene({10, 600, 20, 20}, true), scene({14, 600, 20, 20}, true)),
              (Boxes{{9, 599, 35, 621}}));
}
