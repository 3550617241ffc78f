#pragma once
// Where two frames of one big picture differ, told by a hash of each 16x16 tile of its pixels. The
// living home's frames differ in a few bubbles and leaves (about 1% of their pixels), so comparing
// the tiles of the picture shown with those of the next one tells the few boxes to draw again,
// without keeping or reading back either picture's pixels. Plain data: a backend hashes the pixels
// while it looks at them anyway (for opacity) and keeps the hashes beside its texture.
#include <cstdint>
#include <vector>

namespace engine {

// Whole pixels, [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const PixelBox&) const = default;
};

class TileHashes {
public:
    static constexpr int kTile = 16;
    // Only pictures this big are worth tiling: a small sprite is redrawn whole at no cost worth saving.
    static constexpr int kMinPixels = 128 * 128;
    static bool worthTiling(int width, int height) { return width * height >= kMinPixels; }

    TileHashes() = default;
    // Hashes of a `width` x `height` picture (the last row and column of tiles may be smaller),
    // filled by addRow.
    TileHashes(int width, int height);
    // Row `y` of the picture, `width` pixels of 32 bits; the rows come top to bottom, each once.
    void addRow(int y, const uint32_t* pixels);

    // Where `now` differs from `was`, as boxes of whole tiles in the pictures' pixels (one box per
    // run of differing tiles along a row of tiles). False when the sizes differ or more than half
    // the tiles do: the caller then takes the whole picture as changed, cheaper than many boxes.
    static bool differing(const TileHashes& was, const TileHashes& now, std::vector<PixelBox>& out);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
    std::vector<uint64_t> hash_;
};

// What knows the tiles of the pictures it made, by their textures' numbers (see TileHashes): the
// image cache of a backend.
class PictureTiles {
public:
    virtual ~PictureTiles() = default;
    // Where the pictures numbered `was` and `now` differ (TileHashes::differing). False also when
    // either is unknown (never tiled, or dropped): then the whole picture counts as changed.
    virtual bool differingTiles(uint64_t was, uint64_t now, std::vector<PixelBox>& out) const = 0;
};

}  // namespace engine
