#pragma once
// Rasterised pictures kept on disk between runs, so a start does not draw the same SVGs again: one
// file per picture and pixel size, named by a hash of the picture's source (and of what rasterised
// it) and the size. A picture whose source changed is looked up under another name, so it is
// rasterised afresh; a file that is cut short or whose pixels do not match their checksum is deleted
// and answered as missing. Writing goes to a temporary file renamed into place, so a reader never sees
// half a file. Failures to read or write cost only the time saved: the caller rasterises.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class RasterCache {
public:
    // `dir` empty: nothing is kept.
    explicit RasterCache(std::filesystem::path dir) : dir_(std::move(dir)) {}
    // The folder the window's pictures go to: $XDG_CACHE_HOME/hoglet, else ~/.cache/hoglet; empty
    // when neither is set.
    static std::filesystem::path defaultDir();
    // A hash of a picture's source bytes (with anything else that decides its pixels in `salt`).
    static uint64_t contentHash(std::string_view bytes, std::string_view salt = {});

    // RGBA pixels (4 bytes each, rows of `width`) of the picture `hash` at `width` x `height`.
    std::optional<std::vector<uint8_t>> load(uint64_t hash, int width, int height) const;
    // Keeps them; false when they could not be written.
    bool store(uint64_t hash, int width, int height, const std::vector<uint8_t>& rgba) const;

    bool enabled() const { return !dir_.empty(); }
    std::filesystem::path fileFor(uint64_t hash, int width, int height) const;

private:
    std::filesystem::path dir_;
};

}  // namespace engine
