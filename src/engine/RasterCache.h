#pragma once
// Rasterised pictures kept on disk between runs, so a start does not draw the same SVGs again: one
// file per picture and pixel size, named by a hash of the picture's source (and of what rasterised
// it) and the size. A picture whose source changed is looked up under another name, so it is
// rasterised afresh; a file that is cut short or whose pixels do not match their checksum is deleted
// and answered as missing. Writing goes to a temporary file renamed into place, so a reader never sees
// half a file. Failures to read or write cost only the time saved: the caller rasterises.
// The folder is kept under a size limit (cache.maxBytes, 32 MB by default): every window size has
// its own rasterisations, and a window resized again and again would otherwise fill the disk. When a
// new file takes the folder past the limit, the least recently used files go first (a file's time is
// that of its last write or read) until it holds at most seven eighths of the limit.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class RasterCache {
public:
    static constexpr uint64_t kDefaultMaxBytes = 32u << 20;

    // `dir` empty, or `maxBytes` 0: nothing is kept. A folder already over the limit (left by a run
    // with a larger one) is trimmed at once.
    explicit RasterCache(std::filesystem::path dir, uint64_t maxBytes = kDefaultMaxBytes);
    // The folder the window's pictures go to: $XDG_CACHE_HOME/hoglet, else ~/.cache/hoglet; empty
    // when neither is set.
    static std::filesystem::path defaultDir();
    // A hash of a picture's source bytes (with anything else that decides its pixels in `salt`).
    static uint64_t contentHash(std::string_view bytes, std::string_view salt = {});

    // RGBA pixels (4 bytes each, rows of `width`) of the picture `hash` at `width` x `height`.
    std::optional<std::vector<uint8_t>> load(uint64_t hash, int width, int height) const;
    // Keeps them; false when they could not be written.
    bool store(uint64_t hash, int width, int height, const std::vector<uint8_t>& rgba) const;

    bool enabled() const { return !dir_.empty() && maxBytes_ > 0; }
    uint64_t maxBytes() const { return maxBytes_; }
    std::filesystem::path fileFor(uint64_t hash, int width, int height) const;
    // Removes the least recently used pictures (and files a crash left half written) until the
    // folder's pictures take at most `target` bytes. Other files in the folder are left alone.
    void trim(uint64_t target) const;

private:
    std::filesystem::path dir_;
    uint64_t maxBytes_;
    mutable std::optional<uint64_t> total_;  // bytes of the pictures, as last counted and since added
};

}  // namespace engine
