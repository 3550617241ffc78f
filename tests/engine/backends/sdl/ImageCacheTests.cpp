// The image cache's tile comparison, which lets the kept canvas redraw only where two frames of a
// picture differ: real SVGs rasterised by SDL_image into textures of SDL's software renderer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/backends/sdl/ImageCache.h"
#include "support/TempDir.h"
#include "support/TestPictures.h"

namespace {

// A 256x256 picture: a background and, when `spot` is set, a small square at (200, 20).
std::string picture(bool spot, int size = 256) {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(size) +
                    "\" height=\"" + std::to_string(size) + "\" viewBox=\"0 0 256 256\">" +
                    "<rect width=\"256\" height=\"256\" fill=\"#3a7\"/><circle cx=\"80\" cy=\"160\" r=\"50\" "
                    "fill=\"#fc4\"/>";
    if (spot) s += "<rect x=\"200\" y=\"20\" width=\"10\" height=\"10\" fill=\"#fff\"/>";
    return s + "</svg>";
}

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        write("Img/plain.svg", picture(false));
        write("Img/spot.svg", picture(true));
        write("Img/twin.svg", picture(false));  // the same pixels under another name
        write("Img/small.svg", picture(true, 64));
        surface = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        resources = std::make_unique<engine::Resources>(dir.dir());
        cache = std::make_unique<engine::ImageCache>(renderer, *resources);
    }
    void TearDown() override {
        cache.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(dir.dir() / "Img");
        std::ofstream(dir.file(name)) << text;
    }
    // The texture at exactly `size` pixels (asked for in two frames, as a steady drawing does).
    engine::ImageTexture exact(const std::string& path, int size) {
        cache->image(path, static_cast<float>(size), static_cast<float>(size));
        cache->endFrame();
        return cache->image(path, static_cast<float>(size), static_cast<float>(size));
    }

    TempDir dir{"image-cache"};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<engine::Resources> resources;
    std::unique_ptr<engine::ImageCache> cache;
};

TEST_F(ImageCacheTest, TwoFramesDifferOnlyInTheTilesWhereTheirPixelsDo) {
    auto plain = exact("Img/plain", 256);
    auto spot = exact("Img/spot", 256);
    auto twin = exact("Img/twin", 256);
    ASSERT_TRUE(plain && spot && twin);
    ASSERT_EQ(plain.width, 256);
    EXPECT_NE(plain.serial, spot.serial);

    std::vector<engine::PixelBox> boxes;
    ASSERT_TRUE(cache->differingTiles(plain.serial, spot.serial, boxes));
    ASSERT_FALSE(boxes.empty());
    for (const auto& b : boxes) {
        // Only the 16-pixel tiles around the square (200..210 x 20..30), nothing of the rest.
        EXPECT_GE(b.x0, 192);
        EXPECT_LE(b.x1, 224);
        EXPECT_GE(b.y0, 16);
        EXPECT_LE(b.y1, 32);
        EXPECT_LT(b.x0, b.x1);
        EXPECT_LT(b.y0, b.y1);
    }
    // Equal pixels: nothing to redraw, though the textures are not the same.
    ASSERT_TRUE(cache->differingTiles(plain.serial, twin.serial, boxes));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ImageCacheTest, WithoutTilesToCompareTheWholePictureCountsAsChanged) {
    auto plain = exact("Img/plain", 256);
    auto bigger = exact("Img/spot", 300);
    auto small = exact("Img/small", 64);
    auto smallPlain = exact("Img/plain", 64);
    ASSERT_TRUE(plain && bigger && small && smallPlain);
    std::vector<engine::PixelBox> boxes;
    EXPECT_FALSE(cache->differingTiles(plain.serial, bigger.serial, boxes));      // other sizes
    EXPECT_FALSE(cache->differingTiles(small.serial, smallPlain.serial, boxes));  // too small to tile
    EXPECT_FALSE(cache->differingTiles(plain.serial, 0, boxes));                  // no texture

    // A texture dropped for want of use is never compared again (its number is not reused).
    auto spot = exact("Img/spot", 256);
    for (int frame = 0; frame < 400; ++frame) {
        cache->image("Img/spot", 256, 256);
        cache->endFrame();
    }
    EXPECT_FALSE(cache->differingTiles(plain.serial, spot.serial, boxes));
    auto again = exact("Img/plain", 256);
    EXPECT_NE(again.serial, plain.serial);
    EXPECT_TRUE(cache->differingTiles(again.serial, spot.serial, boxes));
}

}  // namespace

// A picture drawn smaller than it is (an album's thumbnail of a photo) is kept at the size drawn, a
// page of thumbnails holding a thumbnail's pixels each; drawn at its own size or larger, or asked
// without a size, it is kept as it is. Another size asked for later is decoded again.
TEST(ImageCachePictures, APictureDrawnSmallerIsKeptAtTheSizeDrawn) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    TempDir dir{"image-cache-pictures"};
    engine::Resources resources(dir.dir());
    {
        engine::ImageCache cache(renderer, resources);
        const std::string png = test_pictures::png(540, 960);
        const std::vector<unsigned char> bytes(png.begin(), png.end());
        struct Case {
            float drawnW, drawnH;
            int keptW, keptH;
        };
        const Case cases[] = {{135, 240, 135, 240},  {0, 0, 540, 960},      {540, 960, 540, 960},
                              {800, 1400, 540, 960}, {100, 1200, 540, 960}, {54.4f, 95.6f, 54, 96}};
        uint64_t owner = 1;
        for (const Case& c : cases) {
            engine::ImageTexture t = cache.picture(owner++, 1, bytes, c.drawnW, c.drawnH);
            ASSERT_NE(t.texture, nullptr) << c.drawnW;
            int w = 0, h = 0;
            SDL_QueryTexture(t.texture, nullptr, nullptr, &w, &h);
            EXPECT_EQ(w, c.keptW) << c.drawnW << "x" << c.drawnH;
            EXPECT_EQ(h, c.keptH) << c.drawnW << "x" << c.drawnH;
            EXPECT_EQ(t.width, c.keptW);
        }
        // The same owner drawn at another size gets a texture of that size.
        EXPECT_EQ(cache.picture(1, 1, bytes, 135, 240).width, 135);
        EXPECT_EQ(cache.picture(1, 1, bytes, 270, 480).width, 270);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
