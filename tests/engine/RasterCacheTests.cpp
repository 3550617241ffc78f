// Rasterised pictures kept on disk: read back exactly as stored, looked up by the picture's source
// and size, and a damaged file is removed and answered as missing (so the picture is drawn again);
// the folder stays under its size limit, the least recently used pictures going first.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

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

// The bytes of the pictures in the folder, as the disk has them.
uint64_t folderBytes(const fs::path& dir) {
    uint64_t n = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".rgba") n += e.file_size();
    return n;
}

std::set<std::string> names(const fs::path& dir) {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

void age(const fs::path& file, std::chrono::seconds ago) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - ago);
}

TEST(RasterCacheTests, TheFolderStaysUnderItsLimitAndTheLeastRecentlyUsedGoFirst) {
    TempDir dir("raster");
    const auto rgba = pixels(100, 100, 5);  // 40,000 bytes, 40,032 with the header
    const uint64_t file = 40032;
    RasterCache cache(dir.dir(), 5 * file + 100);  // room for five
    // Many window sizes, each picture rasterised anew: the folder never passes the limit.
    for (int size = 0; size < 40; ++size) {
        ASSERT_TRUE(
            cache.store(RasterCache::contentHash("<svg>" + std::to_string(size) + "</svg>"), 100, 100, rgba));
        EXPECT_LE(folderBytes(dir.dir()), cache.maxBytes()) << "after picture " << size;
    }
    EXPECT_GE(folderBytes(dir.dir()), 4 * file) << "trimmed to seven eighths, not emptied";

    // Least recently used first: a picture read lately outlives older ones that were not.
    TempDir lru("raster-lru");
    RasterCache small(lru.dir(), 5 * file + 100);
    const uint64_t a = RasterCache::contentHash("a"), b = RasterCache::contentHash("b"),
                   c = RasterCache::contentHash("c"), d = RasterCache::contentHash("d");
    for (uint64_t h : {a, b, c, d}) ASSERT_TRUE(small.store(h, 100, 100, rgba));
    age(small.fileFor(a, 100, 100), std::chrono::hours(4));  // the oldest write
    age(small.fileFor(b, 100, 100), std::chrono::hours(3));
    age(small.fileFor(c, 100, 100), std::chrono::hours(2));
    age(small.fileFor(d, 100, 100), std::chrono::hours(1));
    ASSERT_TRUE(small.load(a, 100, 100));  // ... but read now
    const uint64_t e = RasterCache::contentHash("e"), f = RasterCache::contentHash("f");
    ASSERT_TRUE(small.store(e, 100, 100, rgba));  // five: full, nothing goes
    EXPECT_TRUE(small.load(b, 100, 100));         // b read now as well
    ASSERT_TRUE(small.store(f, 100, 100, rgba));  // six: c and d, the least recently used, go
    for (uint64_t h : {a, b, e, f}) EXPECT_TRUE(fs::exists(small.fileFor(h, 100, 100)));
    for (uint64_t h : {c, d}) EXPECT_FALSE(fs::exists(small.fileFor(h, 100, 100)));
    EXPECT_LE(folderBytes(lru.dir()), small.maxBytes());
}

TEST(RasterCacheTests, AFolderLeftOverItsLimitIsTrimmedAndOtherFilesAreLeftAlone) {
    TempDir dir("raster");
    const auto rgba = pixels(100, 100, 9);
    {
        RasterCache big(dir.dir(), 64u << 20);
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(big.store(RasterCache::contentHash(std::to_string(i)), 100, 100, rgba));
    }
    // The newest ten, by their last use.
    for (int i = 0; i < 30; ++i)
        age(RasterCache(dir.dir(), 64u << 20).fileFor(RasterCache::contentHash(std::to_string(i)), 100, 100),
            std::chrono::minutes(30 - i));
    std::ofstream(dir.dir() / "notes.txt") << "not a picture";
    std::ofstream(dir.dir() / "00000000-1x1.rgba.tmp4242") << "a crash's half-written file";
    age(dir.dir() / "00000000-1x1.rgba.tmp4242", std::chrono::hours(3));
    std::ofstream(dir.dir() / "00000000-1x1.rgba.tmp4243") << "being written now";
    ASSERT_GT(folderBytes(dir.dir()), 1u << 20);

    RasterCache cache(dir.dir(), 10 * 40032 + 100);  // trims at once
    EXPECT_LE(folderBytes(dir.dir()), cache.maxBytes());
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(fs::exists(cache.fileFor(RasterCache::contentHash(std::to_string(i)), 100, 100)), i >= 20)
            << i;
    const auto left = names(dir.dir());
    EXPECT_TRUE(left.count("notes.txt"));
    EXPECT_FALSE(left.count("00000000-1x1.rgba.tmp4242"));
    EXPECT_TRUE(left.count("00000000-1x1.rgba.tmp4243"));
}

TEST(RasterCacheTests, ALimitOfZeroKeepsNothingAndAPictureBiggerThanTheLimitIsNotKept) {
    TempDir dir("raster");
    const uint64_t hash = RasterCache::contentHash("<svg/>");
    RasterCache none(dir.dir() / "none", 0);
    EXPECT_FALSE(none.enabled());
    EXPECT_FALSE(none.store(hash, 10, 10, pixels(10, 10, 1)));
    EXPECT_FALSE(fs::exists(dir.dir() / "none"));
    RasterCache small(dir.dir() / "small", 1000);
    EXPECT_FALSE(small.store(hash, 100, 100, pixels(100, 100, 1)));
    EXPECT_TRUE(small.store(hash, 10, 10, pixels(10, 10, 1)));
}

}  // namespace
