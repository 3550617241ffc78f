/*
 * Stores rasterised pixels as a fixed header followed by raw RGBA bytes, and reads them back only
 * if everything about the file matches the request. contentHash turns the source into the key,
 * fileFor turns key and size into a path, and store and load share both that path and the header
 * layout. File system errors come back as false or an empty result through error codes and stream
 * states.
 */
#include "engine/RasterCache.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

constexpr char kMagic[4] = {'H', 'G', 'R', 'C'};
// Raising this makes load reject and delete files written with the earlier number.
constexpr uint32_t kVersion = 1;

// Written and read as raw memory, so field order, sizes and byte order are part of the file
// format. A change here needs a new kVersion.
struct Header {
    char magic[4];
    uint32_t version;
    uint32_t width, height;
    uint64_t hash;
    uint64_t checksum;
};

// Word by word, so checking a full-screen picture costs a fraction of a millisecond.
uint64_t checksum(const uint8_t* data, size_t size) {
    // The size goes into the start value, so runs of zeros of different lengths do not begin
    // alike.
    uint64_t h = 1469598103934665603ull ^ size;
    size_t words = size / 8;
    for (size_t i = 0; i < words; ++i) {
        uint64_t w;
        std::memcpy(&w, data + i * 8, 8);
        h = (h ^ w) * 0x100000001b3ull;
        // Multiplying carries bits only upwards; this shift brings high bits back down so they
        // affect the low ones too.
        h ^= h >> 29;
    }
    // Takes the bytes left after the last full word: a 3x1 picture has 12 bytes, one word and four
    // single bytes.
    for (size_t i = words * 8; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

}  // namespace

std::filesystem::path RasterCache::defaultDir() {
    // A variable that is set but empty counts as not set.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "hoglet";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "hoglet";
    return {};
}

// FNV-1a over the salt and then the bytes. The result names files on disk, so changing the
// calculation makes pictures already kept unreachable.
uint64_t RasterCache::contentHash(std::string_view bytes, std::string_view salt) {
    uint64_t h = 14695981039346656037ull;
    for (std::string_view part : {salt, bytes}) {
        for (unsigned char c : part) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xff) * 1099511628211ull;  // keeps "ab"+"c" apart from "a"+"bc"
    }
    return h;
}

std::filesystem::path RasterCache::fileFor(uint64_t hash, int width, int height) const {
    char name[64];
    // The hash is padded to 16 hex digits: 0x1f at 64x32 gives "000000000000001f-64x32.rgba".
    std::snprintf(name, sizeof name, "%016llx-%dx%d.rgba", static_cast<unsigned long long>(hash), width,
                  height);
    return dir_ / name;
}

std::optional<std::vector<uint8_t>> RasterCache::load(uint64_t hash, int width, int height) const {
    if (dir_.empty() || width <= 0 || height <= 0) return std::nullopt;
    auto file = fileFor(hash, width, height);
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Header h{};
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<uint8_t> rgba(size);
    // The tests stop at the first failure, so pixels are read only after the header matches, and
    // the checksum runs last. The peek refuses a file with extra bytes after the pixels.
    bool ok = in.read(reinterpret_cast<char*>(&h), sizeof h) &&
              std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.version == kVersion &&
              h.width == static_cast<uint32_t>(width) && h.height == static_cast<uint32_t>(height) &&
              h.hash == hash &&
              in.read(reinterpret_cast<char*>(rgba.data()), static_cast<std::streamsize>(size)) &&
              in.peek() == std::char_traits<char>::eof() && checksum(rgba.data(), size) == h.checksum;
    if (ok) return rgba;
    // Damaged (cut short, overwritten, another format): it goes, and the picture is drawn again.
    in.close();
    std::error_code ec;
    // With an error code a failed removal does not throw; the picture simply counts as missing.
    std::filesystem::remove(file, ec);
    return std::nullopt;
}

bool RasterCache::store(uint64_t hash, int width, int height, const std::vector<uint8_t>& rgba) const {
    if (dir_.empty() || width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    auto file = fileFor(hash, width, height);
    auto tmp = file;
    // The process id keeps two running programs from writing the same temporary file. It sits in
    // the same folder as the target, so the rename does not cross file systems.
    tmp += ".tmp" + std::to_string(::getpid());
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kVersion;
    h.width = static_cast<uint32_t>(width);
    h.height = static_cast<uint32_t>(height);
    h.hash = hash;
    h.checksum = checksum(rgba.data(), rgba.size());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
        // Buffered data may reach the disk only here, so a full disk can show up at this point; an
        // earlier failed write also leaves the stream failing this test.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    // Done after the block above has closed the file; it replaces an existing file of that name in
    // one step.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
