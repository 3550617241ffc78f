/*
 * Folds a picture's pixels, row by row, into one running hash per tile, then compares two such
 * grids to list the boxes that changed. Both grids must have had all their rows added before they
 * are compared.
 */
#include "engine/render/TileHashes.h"

#include <algorithm>

namespace engine {

namespace {

// The rotation and multiplications make the result depend on order, so equal tiles match only if
// fed in the same sequence.
uint64_t mixWord(uint64_t h, uint64_t v) {
    h ^= v * 0x9E3779B97F4A7C15ull;
    h = (h << 27) | (h >> 37);
    return h * 0xC2B2AE3D27D4EB4Full + 0x165667B19E3779F9ull;
}

}  // namespace

// Rounds up so partial edge tiles count: 40x20 pixels give 3 columns and 2 rows.
TileHashes::TileHashes(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      columns_((width_ + kTile - 1) / kTile),
      rows_((height_ + kTile - 1) / kTile),
      hash_(static_cast<size_t>(columns_) * rows_, 0) {}

void TileHashes::addRow(int y, const uint32_t* pixels) {
    if (y < 0 || y >= height_) return;
    uint64_t* hashes = hash_.data() + static_cast<size_t>(y / kTile) * columns_;
    // Two pixels a word (a tile's width is even, so both lie in one tile).
    for (int x = 0; x < width_; x += 2) {
        uint64_t v = pixels[x];
        // An odd width leaves the last pixel alone, with zero upper bits.
        if (x + 1 < width_) v |= static_cast<uint64_t>(pixels[x + 1]) << 32;
        uint64_t& h = hashes[x / kTile];
        h = mixWord(h, v);
    }
}

bool TileHashes::differing(const TileHashes& was, const TileHashes& now, std::vector<PixelBox>& out) {
    out.clear();
    if (was.width_ != now.width_ || was.height_ != now.height_) return false;
    size_t differing = 0;
    for (int r = 0; r < was.rows_; ++r) {
        const uint64_t* ha = was.hash_.data() + static_cast<size_t>(r) * was.columns_;
        const uint64_t* hb = now.hash_.data() + static_cast<size_t>(r) * now.columns_;
        for (int c = 0; c < was.columns_;) {
            if (ha[c] == hb[c]) {
                ++c;
                continue;
            }
            int from = c;
            while (c < was.columns_ && ha[c] != hb[c]) ++c;
            differing += static_cast<size_t>(c - from);
            // Clamped to the picture: at width 40, differing columns 1 and 2 give x from 16 to 40.
            out.push_back({from * kTile, r * kTile, std::min(c * kTile, was.width_),
                           std::min((r + 1) * kTile, was.height_)});
        }
    }
    // Mostly different: the whole picture is cheaper to take than many boxes.
    if (differing * 2 > was.hash_.size()) {
        // Drops the boxes gathered so far, so false always comes with an empty list.
        out.clear();
        return false;
    }
    return true;
}

}  // namespace engine
