/*
 * Builds a PNG in memory and reads the size back out of one. encodePng writes the signature and
 * then the header, pixel and end chunks through chunk(), with all pixels compressed in a single
 * zlib call. pngSize looks only at the first 24 bytes; it neither decodes pixels nor checks a CRC.
 */
#include "engine/Png.h"

#include <zlib.h>

#include <array>
#include <cstring>

namespace engine {
namespace {

// PNG stores numbers with the most significant byte first: 720 becomes 00 00 02 D0.
void put32(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length field, because the CRC covers the type and the data but not the
    // length. The length itself counts the data alone, so an empty chunk still takes 12 bytes.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<unsigned char> encodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> ihdr;
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    chunk(out, "IHDR", ihdr);

    std::vector<unsigned char> raw;
    size_t stride = static_cast<size_t>(width) * 4;
    // Each row carries one extra filter byte: 720x1280 needs (2880 + 1) * 1280 = 3687680 bytes.
    raw.reserve((stride + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        const uint8_t* row = rgba.data() + stride * static_cast<size_t>(y);
        // A row that rgba does not fully contain is written as transparent black instead of
        // reading past the end.
        if (rgba.size() >= stride * static_cast<size_t>(y + 1))
            raw.insert(raw.end(), row, row + stride);
        else
            raw.insert(raw.end(), stride, 0);
    }
    // compressBound gives the worst case; compress2 then overwrites packedSize with the real
    // length, and the resize cuts off the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

bool pngSize(const std::vector<unsigned char>& png, int& width, int& height) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes hold the signature (8), chunk length (4), type (4), width (4) and height (4), which
    // puts the type at 12 and the sizes at 16 and 20. The length test must come first to keep the
    // comparisons in bounds. On false, width and height are left untouched.
    if (png.size() < 24 || std::memcmp(png.data(), sig, 8) != 0 ||
        std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        return false;
    auto rd = [&](size_t at) {
        return static_cast<int>((uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) |
                                (uint32_t(png[at + 2]) << 8) | uint32_t(png[at + 3]));
    };
    width = rd(16);
    height = rd(20);
    return true;
}

}  // namespace engine
