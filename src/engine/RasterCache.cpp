/*
 * Keeps RGBA pictures on disk, one file each, named by a content hash and the size, so that they
 * need not be drawn again. A stored picture goes to a temporary file that is renamed into place,
 * and a loaded one is handed out only if its header and checksum match. The file's write time
 * serves as its time of last use, which decides what goes first when the folder outgrows its
 * limit. A running total in total_ spares listing the folder at each store.
 */
#include "engine/RasterCache.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace engine {

namespace {

// Raise kVersion when the header, the checksum or the pixel layout changes: load then deletes the
// old files instead of misreading them.
constexpr char kMagic[4] = {'H', 'G', 'R', 'C'};
constexpr uint32_t kVersion = 1;

// Written and read as raw memory, so the order and width of the fields are the file format.
struct Header {
    char magic[4];
    uint32_t version;
    uint32_t width, height;
    uint64_t hash;
    uint64_t checksum;
};

// Word by word, so checking a full-screen picture costs a fraction of a millisecond.
uint64_t checksum(const uint8_t* data, size_t size) {
    // The length goes into the start value, so data of different lengths starts from different
    // states.
    uint64_t h = 1469598103934665603ull ^ size;
    size_t words = size / 8;
    for (size_t i = 0; i < words; ++i) {
        uint64_t w;
        std::memcpy(&w, data + i * 8, 8);
        h = (h ^ w) * 0x100000001b3ull;
        // Multiplying carries changes only towards the higher bits; the shift brings them back
        // down.
        h ^= h >> 29;
    }
    // The bytes after the last full word: a 3x1 picture has 12 bytes, one word and four single
    // bytes.
    for (size_t i = words * 8; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

// A picture of ours, or one being written ("<name>.rgba.tmp<pid>").
bool isOurs(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return name.size() > 5 &&
           (name.compare(name.size() - 5, 5, ".rgba") == 0 || name.find(".rgba.tmp") != std::string::npos);
}

}  // namespace

RasterCache::RasterCache(std::filesystem::path dir, uint64_t maxBytes)
    : dir_(std::move(dir)), maxBytes_(maxBytes) {
    if (enabled()) trim(maxBytes_);
}

// Recounts the folder, removes the least recently used pictures until the rest fits in target, and
// leaves the sum in total_. Partial files count but stay, so the sum can end above target.
void RasterCache::trim(uint64_t target) const {
    namespace fs = std::filesystem;
    struct File {
        fs::path path;
        fs::file_time_type used;
        uint64_t bytes;
        bool partial;
    };
    std::vector<File> files;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // An error ends the listing without throwing, so a folder that doesn't exist yet counts as
    // empty.
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (!it->is_regular_file(e) || !isOurs(it->path())) continue;
        const uint64_t bytes = it->file_size(e);
        // Another run may have removed the file since it was listed; it is skipped.
        if (e) continue;
        const fs::file_time_type used = it->last_write_time(e);
        if (e) continue;
        const bool partial = it->path().filename().string().find(".rgba.tmp") != std::string::npos;
        // A file half written more than an hour ago belongs to a run that ended before renaming it.
        if (partial && now - used > std::chrono::hours(1)) {
            fs::remove(it->path(), e);
            continue;
        }
        files.push_back({it->path(), used, bytes, partial});
    }
    uint64_t total = 0;
    for (const File& f : files) total += f.bytes;
    if (total > target) {
        std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
        for (const File& f : files) {
            if (total <= target) break;
            if (f.partial) continue;  // being written by a run that is still going
            std::error_code e;
            // A file that can't be removed still counts, and the next oldest is tried.
            if (fs::remove(f.path, e)) total -= f.bytes;
        }
    }
    total_ = total;
}

std::filesystem::path RasterCache::defaultDir() {
    // A variable set to nothing is treated as unset; with neither usable the path is empty.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "hoglet";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "hoglet";
    return {};
}

// FNV-1a over the salt, then the bytes, so the same content under another salt gets another file.
uint64_t RasterCache::contentHash(std::string_view bytes, std::string_view salt) {
    uint64_t h = 14695981039346656037ull;
    for (std::string_view part : {salt, bytes}) {
        for (unsigned char c : part) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xff) * 1099511628211ull;  // keeps "ab"+"c" apart from "a"+"bc"
    }
    return h;
}

// Hash 0xab at 2x3 gives "00000000000000ab-2x3.rgba". The longest name is well under 64
// characters.
std::filesystem::path RasterCache::fileFor(uint64_t hash, int width, int height) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d.rgba", static_cast<unsigned long long>(hash), width,
                  height);
    return dir_ / name;
}

std::optional<std::vector<uint8_t>> RasterCache::load(uint64_t hash, int width, int height) const {
    if (!enabled() || width <= 0 || height <= 0) return std::nullopt;
    auto file = fileFor(hash, width, height);
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Header h{};
    // Widened before multiplying, since the product could overflow an int.
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<uint8_t> rgba(size);
    // The checks run left to right and stop at the first failure, so pixels are read only after
    // the header fits. The peek refuses a file with bytes left over after the pixels.
    bool ok = in.read(reinterpret_cast<char*>(&h), sizeof h) &&
              std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.version == kVersion &&
              h.width == static_cast<uint32_t>(width) && h.height == static_cast<uint32_t>(height) &&
              h.hash == hash &&
              in.read(reinterpret_cast<char*>(rgba.data()), static_cast<std::streamsize>(size)) &&
              in.peek() == std::char_traits<char>::eof() && checksum(rgba.data(), size) == h.checksum;
    if (ok) {
        // Used now: the last file to go when the folder is trimmed.
        in.close();
        // A failure here is ignored: the picture is still good, it just looks older to trim.
        std::error_code ec;
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
        return rgba;
    }
    // Damaged (cut short, overwritten, another format): it goes, and the picture is drawn again.
    in.close();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return std::nullopt;
}

// Readers find either the previous file or the complete new one, because the name appears only
// with the rename. Any failure before that answers false and leaves the previous file alone.
bool RasterCache::store(uint64_t hash, int width, int height, const std::vector<uint8_t>& rgba) const {
    if (!enabled() || width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    // A picture bigger than the whole folder may hold is not kept.
    const uint64_t bytes = sizeof(Header) + rgba.size();
    if (bytes > maxBytes_) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    auto file = fileFor(hash, width, height);
    auto tmp = file;
    // The process id keeps two running games from writing into the same temporary file.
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
        // Buffered bytes may fail only now, for example on a full disk, so this must pass before
        // the rename.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code replaced;
    // Measured before the rename, which replaces the old file and with it the size to subtract.
    const uint64_t before =
        std::filesystem::is_regular_file(file, replaced) ? std::filesystem::file_size(file, replaced) : 0;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // With a total known, the old size is swapped for the new: 500 bytes with a 120-byte file
    // replaced by 100 gives 480. The min keeps the unsigned subtraction from wrapping below zero.
    if (!total_) {
        trim(maxBytes_);  // counts what an earlier run left
    } else {
        *total_ = *total_ - std::min(*total_, replaced ? 0 : before) + bytes;
    }
    // Trims to seven eighths, not just to the limit: with a limit of 800 it goes down to 700, so
    // the next stores have room before the folder must be listed again.
    if (*total_ > maxBytes_) trim(maxBytes_ - maxBytes_ / 8);
    return true;
}

}  // namespace engine
