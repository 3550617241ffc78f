/*
 * Decodes a PNG into a flat array of RGB triples and measures parts of it. Loading gathers the
 * compressed chunks, inflates them in one call, undoes the row filters and drops alpha; each
 * failure returns nullopt with the reason in `error`. The statistics turn their fractions into
 * pixel ranges through `box`, then read every pixel through `at`. Cropping copies rows into an
 * independent image.
 */
#include "PngImage.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace {
// PNG stores integers most significant byte first. The casts come before the shifts so that a top
// byte of 128 or more does not overflow a signed int.
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
// Picks the neighbour closest to a + b - c, ties going to a, then b, as the encoder did. With
// a=10, b=20, c=12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20.
int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}
}  // namespace

std::optional<PngImage> PngImage::load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    // 33 bytes are the signature (8) plus a whole IHDR chunk (25). A file that cannot be opened
    // reads as empty and ends here too.
    if (data.size() < 33 || std::memcmp(data.data(), sig, 8) != 0) {
        error = file + ": not a PNG";
        return std::nullopt;
    }
    PngImage img;
    int channels = 0;
    std::vector<uint8_t> packed;
    // Each chunk is length, type, body and checksum: 12 bytes around the body.
    for (size_t at = 8; at + 12 <= data.size();) {
        uint32_t len = be32(&data[at]);
        std::string type(reinterpret_cast<const char*>(&data[at + 4]), 4);
        if (at + 12 + len > data.size()) break;
        const uint8_t* body = &data[at + 8];
        if (type == "IHDR") {
            img.w_ = static_cast<int>(be32(body));
            img.h_ = static_cast<int>(be32(body + 4));
            if (body[8] != 8 || (body[9] != 6 && body[9] != 2) || body[12] != 0) {
                error = file + ": only 8-bit RGB(A) without interlace is read here";
                return std::nullopt;
            }
            channels = body[9] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            // The IDAT chunks are consecutive pieces of one zlib stream, so they are joined in
            // file order before inflating.
            packed.insert(packed.end(), body, body + len);
        }
        at += 12 + len;
    }
    if (img.w_ <= 0 || img.h_ <= 0 || channels == 0) {
        error = file + ": no picture header";
        return std::nullopt;
    }
    size_t stride = static_cast<size_t>(img.w_) * channels;
    // Every row is preceded by one filter byte: 450 RGBA pixels take 1801 bytes.
    std::vector<uint8_t> raw((stride + 1) * img.h_);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // A stream that ends early can still return Z_OK, so the size must match as well.
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size()) {
        error = file + ": damaged picture data";
        return std::nullopt;
    }
    std::vector<uint8_t> pixels(stride * img.h_);
    for (int y = 0; y < img.h_; ++y) {
        uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* src = &raw[y * (stride + 1) + 1];
        uint8_t* row = &pixels[y * stride];
        const uint8_t* up = y > 0 ? &pixels[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours are taken from decoded bytes, hence the top-down, left-to-right order;
            // those outside the picture count as 0.
            int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
            int b = up ? up[i] : 0;
            int c = up && i >= static_cast<size_t>(channels) ? up[i - channels] : 0;
            int v = src[i];
            switch (filter) {
                case 1:
                    v += a;
                    break;
                case 2:
                    v += b;
                    break;
                case 3:
                    v += (a + b) / 2;
                    break;
                case 4:
                    v += paeth(a, b, c);
                    break;
                default:
                    break;
            }
            // Filter sums wrap modulo 256: 250 + 10 is stored as 4.
            row[i] = static_cast<uint8_t>(v);
        }
    }
    img.rgb_.resize(static_cast<size_t>(img.w_) * img.h_ * 3);
    for (size_t p = 0; p < static_cast<size_t>(img.w_) * img.h_; ++p)
        for (int k = 0; k < 3; ++k) img.rgb_[p * 3 + k] = pixels[p * channels + k];
    return img;
}

// The caller keeps x and y inside the picture; neither is checked.
Rgb PngImage::at(int x, int y) const {
    size_t p = (static_cast<size_t>(y) * w_ + x) * 3;
    return {rgb_[p], rgb_[p + 1], rgb_[p + 2]};
}

PngImage PngImage::cropped(int x, int y, int w, int h) const {
    PngImage out;
    // Both edges are clamped, not the size: x=-10, w=50 gives columns 0 to 39. A negative w gives
    // an empty image.
    const int x0 = std::clamp(x, 0, w_), y0 = std::clamp(y, 0, h_);
    out.w_ = std::clamp(x + w, x0, w_) - x0;
    out.h_ = std::clamp(y + h, y0, h_) - y0;
    out.rgb_.reserve(static_cast<size_t>(out.w_) * out.h_ * 3);
    for (int row = y0; row < y0 + out.h_; ++row) {
        const auto from =
            rgb_.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(row) * w_ + x0) * 3);
        out.rgb_.insert(out.rgb_.end(), from, from + static_cast<std::ptrdiff_t>(out.w_) * 3);
    }
    return out;
}

// Ends are exclusive and fractions truncate: 0.25 to 0.5 of 450 columns is 112 up to, not
// including, 225.
void PngImage::box(double x0, double y0, double x1, double y1, int& ax, int& ay, int& bx, int& by) const {
    ax = std::clamp(static_cast<int>(x0 * w_), 0, w_);
    bx = std::clamp(static_cast<int>(x1 * w_), 0, w_);
    ay = std::clamp(static_cast<int>(y0 * h_), 0, h_);
    by = std::clamp(static_cast<int>(y1 * h_), 0, h_);
}

int PngImage::distinctColours(double x0, double y0, double x1, double y1) const {
    int ax, ay, bx, by;
    box(x0, y0, x1, y1, ax, ay, bx, by);
    std::set<int> seen;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            Rgb c = at(x, y);
            seen.insert((c.r << 16) | (c.g << 8) | c.b);
        }
    return static_cast<int>(seen.size());
}

int PngImage::darkPixels(double x0, double y0, double x1, double y1, int threshold) const {
    int ax, ay, bx, by, n = 0;
    box(x0, y0, x1, y1, ax, ay, bx, by);
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            Rgb c = at(x, y);
            // The weights sum to 100, so brightness stays within 0..255: (200, 100, 50) gives 124.
            if ((c.r * 30 + c.g * 59 + c.b * 11) / 100 < threshold) ++n;
        }
    return n;
}

int PngImage::differingPixels(const PngImage& o, double x0, double y0, double x1, double y1, int tol) const {
    // -1 keeps a size mismatch distinct from 0, no differences.
    if (o.w_ != w_ || o.h_ != h_) return -1;
    int ax, ay, bx, by, n = 0;
    box(x0, y0, x1, y1, ax, ay, bx, by);
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            Rgb a = at(x, y), b = o.at(x, y);
            if (std::abs(a.r - b.r) > tol || std::abs(a.g - b.g) > tol || std::abs(a.b - b.b) > tol) ++n;
        }
    return n;
}

Rgb PngImage::average(double x0, double y0, double x1, double y1) const {
    int ax, ay, bx, by;
    box(x0, y0, x1, y1, ax, ay, bx, by);
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            Rgb c = at(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    // An empty box yields black instead of dividing by zero.
    if (n == 0) return {};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}
