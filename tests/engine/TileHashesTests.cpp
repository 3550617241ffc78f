// Where two frames of a picture differ, by their 16x16 tiles' hashes: the boxes of the tiles whose
// pixels differ, runs along a row as one box, the smaller tiles at the right and bottom edges, and
// no answer when the sizes differ or most of the picture does.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "engine/render/TileHashes.h"

namespace engine {
void PrintTo(const PixelBox& b, std::ostream* os) {
    *os << "[" << b.x0 << "," << b.x1 << ")x[" << b.y0 << "," << b.y1 << ")";
}
}  // namespace engine

using engine::PixelBox;
using engine::TileHashes;
using Boxes = std::vector<PixelBox>;

namespace {

// A `w` x `h` picture of soft noise but for the pixels listed, which are white.
TileHashes picture(int w, int h, const std::vector<std::pair<int, int>>& spots = {}) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xff000000u | static_cast<uint32_t>(i * 2654435761u % 0xffffff);
    for (auto [x, y] : spots) px[static_cast<size_t>(y) * w + x] = 0xffffffffu;
    TileHashes t(w, h);
    for (int y = 0; y < h; ++y) t.addRow(y, px.data() + static_cast<size_t>(y) * w);
    return t;
}

}  // namespace

TEST(TileHashes, OnlyTheTilesWhosePixelsDifferAreAnswered) {
    const TileHashes plain = picture(450, 200);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> spots;
        Boxes boxes;
    };
    const std::vector<Case> cases = {
        {"the same pixels", {}, {}},
        {"one pixel", {{200, 37}}, {{192, 32, 208, 48}}},
        {"a tile's first and last pixel", {{16, 16}, {47, 31}}, {{16, 16, 48, 32}}},
        {"two tiles apart in a row", {{0, 0}, {40, 0}}, {{0, 0, 16, 16}, {32, 0, 48, 16}}},
        {"two rows", {{5, 5}, {5, 21}}, {{0, 0, 16, 16}, {0, 16, 16, 32}}},
        // 450 = 28 tiles of 16 and one of 2; 200 = 12 rows of 16 and one of 8.
        {"the bottom right corner", {{449, 199}}, {{448, 192, 450, 200}}},
        {"the odd last column's last pixel", {{449, 0}}, {{448, 0, 450, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes out{{1, 2, 3, 4}};
        ASSERT_TRUE(TileHashes::differing(plain, picture(450, 200, c.spots), out));
        EXPECT_EQ(out, c.boxes);
    }
}

TEST(TileHashes, OtherSizesOrMostTilesChangedTakeTheWholePicture) {
    Boxes out;
    EXPECT_FALSE(TileHashes::differing(picture(450, 200), picture(450, 201), out));
    EXPECT_FALSE(TileHashes::differing(picture(450, 200), picture(449, 200), out));
    // Two tiles: one of them changed is half and still answered, both are more than half.
    ASSERT_TRUE(TileHashes::differing(picture(32, 16), picture(32, 16, {{3, 3}}), out));
    EXPECT_EQ(out, (Boxes{{0, 0, 16, 16}}));
    EXPECT_FALSE(TileHashes::differing(picture(32, 16), picture(32, 16, {{3, 3}, {20, 3}}), out));
    EXPECT_TRUE(out.empty());
}
