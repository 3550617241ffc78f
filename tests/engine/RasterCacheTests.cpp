// Rasterised pictures kept on disk: read back exactly as stored, looked up by the picture's source
// and size, and a damaged file is removed and answered as missing (so the picture is drawn again).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/RasterCache.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::RasterCache;

namespace {

// Four bytes per pixel, in a pattern that steps by 7 and wraps at 256: seed 1 gives 1, 8, 15, 22.
// Neighbouring bytes differ, so shifted or swapped data would not compare equal. The cast comes
// first so that the product is not computed as int.
std::vector<uint8_t> pixels(int w, int h, uint8_t seed) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + seed);
    return p;
}

TEST(RasterCacheTests, StoredPixelsComeBackForTheSameSourceAndSizeOnly) {
    TempDir dir("raster");
    RasterCache cache(dir.dir() / "hoglet");
    // The hash covers the source and the name of the rasteriser, so a change of either leads to
    // another entry and old pixels are not used.
    uint64_t home = RasterCache::contentHash("<svg>home</svg>", "SDL_image 2.6.3");
    auto rgba = pixels(45, 80, 1);
    ASSERT_TRUE(cache.store(home, 45, 80, rgba));  // makes its folder
    EXPECT_EQ(cache.load(home, 45, 80), rgba);
    EXPECT_FALSE(cache.load(home, 46, 80)) << "another size";
    EXPECT_FALSE(cache.load(RasterCache::contentHash("<svg>home, redrawn</svg>", "SDL_image 2.6.3"), 45, 80))
        << "the source changed";
    EXPECT_NE(RasterCache::contentHash("<svg>home</svg>", "SDL_image 2.8.0"), home) << "another rasteriser";
    EXPECT_FALSE(RasterCache("").store(home, 45, 80, rgba)) << "no folder: nothing kept";
    // 45 by 81 needs 14580 bytes and rgba holds 14400, so the store refuses instead of writing a
    // picture that does not match its size.
    EXPECT_FALSE(cache.store(home, 45, 81, rgba)) << "pixels of another size";
}

TEST(RasterCacheTests, DamagedFilesAreRemovedAndMissing) {
    TempDir dir("raster");
    RasterCache cache(dir.dir());
    uint64_t hash = RasterCache::contentHash("<svg/>");
    auto rgba = pixels(16, 9, 3);
    fs::path file = cache.fileFor(hash, 16, 9);
    struct Damage {
        const char* what;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*apply)(const fs::path&);
    };
    const Damage damages[] = {
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 5); }},
        {"a pixel changed",
         [](const fs::path& f) {
             // Opened for reading and writing, the file is not truncated. One byte changes and the
             // length stays the same, so a check of the size alone would miss it.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(-7, std::ios::end);
             io.put('\x5a');
         }},
        {"bytes appended",
         [](const fs::path& f) { std::ofstream(f, std::ios::app | std::ios::binary) << "xx"; }},
        {"another format",
         [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "\x89PNG not ours"; }},
        {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }},
    };
    for (const Damage& d : damages) {
        ASSERT_TRUE(cache.store(hash, 16, 9, rgba)) << d.what;
        d.apply(file);
        EXPECT_FALSE(cache.load(hash, 16, 9)) << d.what;
        // The removal is done by load, which is why each round begins by storing the picture
        // again.
        EXPECT_FALSE(fs::exists(file)) << d.what << ": the damaged file stays";
        // Stored again, it is whole once more.
        ASSERT_TRUE(cache.store(hash, 16, 9, rgba)) << d.what;
        EXPECT_EQ(cache.load(hash, 16, 9), rgba) << d.what;
    }
    // No temporary file is left beside the pictures.
    int files = 0;
    // The sum is 1 only for a single picture and nothing else: two pictures give 2, and one
    // picture beside a stray file gives 101.
    for (auto& e : fs::directory_iterator(dir.dir())) files += e.path().extension() == ".rgba" ? 1 : 100;
    EXPECT_EQ(files, 1);
}

}  // namespace
