#pragma once
// Textures of the game's images. SVGs are rasterised at exactly the size they are drawn once that
// size holds for two requests in a row (then the copy is pixel for pixel, the cheapest to draw);
// while the size keeps changing (a scaling tween) a texture of the next size step up serves, so a
// tween does not rasterise every frame. PNGs are loaded once; decoded
// picture bytes (RawImage) get a texture per owner and version. A missing or broken image logs one
// line per path and draws nothing. With a disk cache, exact-size rasterisations are kept between
// runs and read back at once (even for a size asked for only once, as in the first frame).
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/TileHashes.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class RasterCache;
class Resources;

struct ImageTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;         // texture pixels
    float naturalW = 0, naturalH = 0;  // the image's own size (an SVG's view box)
    bool opaque = false;               // no transparent pixel: may be drawn without blending
    uint64_t serial = 0;               // this texture's own number, never given to another
    bool tiled = false;                // its tiles' hashes are kept (see differingTiles)
    explicit operator bool() const { return texture != nullptr; }
};

class ImageCache : public PictureTiles {
public:
    ImageCache(SDL_Renderer* renderer, const Resources& resources, const RasterCache* disk = nullptr);
    ~ImageCache() override;
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The image `path` (a resource path such as "Images/panel") for drawing about
    // `pixelW` x `pixelH` screen pixels. Empty when it cannot be found or read.
    ImageTexture image(const std::string& path, float pixelW, float pixelH);
    // A texture for picture bytes, kept while `owner` asks for the same version at the same size. A
    // picture larger than the `pixelW` x `pixelH` it is drawn at (an album's thumbnail of a
    // full-screen photo) is kept at that size, not at its own: a page of thumbnails then holds a
    // fraction of the pixels. Without a size (0), at its own.
    ImageTexture picture(uint64_t owner, int version, const std::vector<unsigned char>& bytes,
                         float pixelW = 0, float pixelH = 0);
    // The image's own size without rasterising (false when missing).
    bool naturalSize(const std::string& path, float& w, float& h);

    // Where two textures of the same size differ, as boxes of whole tiles in texture pixels (runs
    // along a row of tiles). False when either texture is gone, was too small to be tiled, or the
    // sizes differ: the caller then takes the whole picture as changed. The frames of a living home
    // differ in a few bubbles and leaves, so only those few boxes need drawing again.
    bool differingTiles(uint64_t was, uint64_t now, std::vector<PixelBox>& out) const override;

    // Drops textures not used for a while (call once per frame).
    void endFrame();
    // Changes whenever a texture is made or dropped (a frame drawn with other textures differs).
    uint64_t generation() const { return generation_; }

private:
    struct Source {
        bool found = false, svg = false;
        std::string file;
        float w = 0, h = 0;
        std::vector<unsigned char> bytes;  // the SVG text
        int lastW = -1, lastH = -1;        // the size first asked for in the latest frame
        int prevW = -1, prevH = -1;        // ... and in the frame before
        int64_t lastFrame = -1;
        uint64_t hash = 0;  // of the SVG text and the rasteriser, for the disk cache
    };
    struct Entry {
        ImageTexture tex;
        int64_t lastUsed = 0;
    };
    Source& source(const std::string& path);
    ImageTexture fromSurface(SDL_Surface* surface);
    void destroy(const ImageTexture& t);
    void warnOnce(const std::string& path, const std::string& why);

    SDL_Renderer* renderer_;
    const Resources& resources_;
    int64_t frame_ = 0;
    uint64_t generation_ = 0;
    // Sources stay as long as the cache (their addresses key the textures: no path is copied or
    // compared to find a texture, which every request of every frame does).
    std::unordered_map<std::string, Source> sources_;
    ImageTexture rasterise(Source& s, int width, int height, bool keepOnDisk = false);
    ImageTexture fromDisk(Source& s, int width, int height);
    const RasterCache* disk_;
    std::set<std::tuple<const Source*, int, int>> notOnDisk_;     // looked for once
    std::map<std::pair<const Source*, int>, Entry> sized_;        // by image and size step
    std::map<std::tuple<const Source*, int, int>, Entry> exact_;  // by image and pixel size
    struct PictureEntry {
        int version = 0;
        int drawnW = 0, drawnH = 0;  // the size asked for (0: its own)
        Entry entry;
    };
    std::map<uint64_t, PictureEntry> pictures_;  // by owner
    std::set<std::string> warned_;
    uint64_t nextSerial_ = 1;
    std::unordered_map<uint64_t, TileHashes> tiles_;  // by texture serial, for pictures big enough
};

}  // namespace engine
