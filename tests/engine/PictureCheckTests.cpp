// The picture check against what the real encoders write and what libjpeg makes of damage: every
// kind of whole PNG and JPEG passes, every cut and every damage a decoder notices is refused.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/PictureCheck.h"
#include "support/TestPictures.h"

namespace {

using engine::checkPicture;
namespace tp = test_pictures;

// The name's first word, "PNG" or "JPEG", doubles as the format expected from the check, so
// anything added here must keep that prefix and its space.
struct Named {
    std::string name, bytes;
    int width, height;
};

std::vector<Named> pngs() {
    struct Kind {
        const char* name;
        // Filled in as colour type, bit depth and interlacing. The colour types are PNG's own
        // numbers: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
        tp::Png png;
        int w, h;
    };
    // Widths at depths below 8 are chosen so that rows end inside a byte: 37 pixels of 1 bit need
    // 5 bytes with 3 bits left over, and 21 pixels of 4 bits need 11 bytes. The tiny interlaced
    // pictures leave some of the seven passes empty, and an empty pass has no rows and so no
    // filter bytes. At 1x1 only the first pass holds a pixel; at 3x2 only passes 1, 4, 6 and 7 do.
    const Kind kinds[] = {
        {"RGBA 8", {6, 8, false}, 40, 30},         {"RGB 8", {2, 8, false}, 33, 17},
        {"RGB 16", {2, 16, false}, 20, 11},        {"grey 1", {0, 1, false}, 37, 9},
        {"grey 2", {0, 2, false}, 19, 5},          {"grey 4", {0, 4, false}, 21, 6},
        {"grey 8", {0, 8, false}, 25, 25},         {"grey 16", {0, 16, false}, 9, 14},
        {"grey+alpha 8", {4, 8, false}, 30, 12},   {"palette 1", {3, 1, false}, 15, 15},
        {"palette 4", {3, 4, false}, 23, 8},       {"palette 8", {3, 8, false}, 31, 20},
        {"interlaced RGBA", {6, 8, true}, 41, 29}, {"interlaced grey 1", {0, 1, true}, 13, 7},
        {"interlaced 1x1", {2, 8, true}, 1, 1},    {"interlaced 3x2 palette 2", {3, 2, true}, 3, 2},
    };
    std::vector<Named> out;
    for (const Kind& k : kinds)
        out.push_back({std::string("PNG ") + k.name, tp::png(k.w, k.h, k.png), k.w, k.h});
    return out;
}

// Each variant is copied from an earlier one and then changes only the settings it is named for,
// so the order of the copies matters: a setting changed after a copy does not reach it.
std::vector<Named> jpegs() {
    struct Kind {
        const char* name;
        tp::Jpeg jpeg;
        int w, h;
    };
    tp::Jpeg baseline;
    tp::Jpeg full = baseline;
    full.hSampling = full.vSampling = 1;
    tp::Jpeg wide = baseline;
    // Only the vertical factor drops to 1. The horizontal one keeps its default, which gives
    // 4:2:2, where full sets both to 1 for 4:4:4.
    wide.vSampling = 1;
    tp::Jpeg grey = baseline;
    grey.grey = true;
    tp::Jpeg progressive = baseline;
    progressive.progressive = true;
    tp::Jpeg progressiveGrey = progressive;
    progressiveGrey.grey = true;
    tp::Jpeg restarts = baseline;
    restarts.restartRows = 1;
    tp::Jpeg progressiveRestarts = progressive;
    progressiveRestarts.restartRows = 1;
    tp::Jpeg optimized = baseline;
    optimized.optimized = true;
    tp::Jpeg best = full;
    best.quality = 100;
    // Copied from full, not from progressive, to keep the 1x1 sampling; progressive is therefore
    // set again here.
    tp::Jpeg progressiveFull = full;
    progressiveFull.progressive = true;
    progressiveFull.quality = 100;
    // Many sizes are no multiple of the block size, so the last blocks of a row or column are only
    // partly picture. 48x32 at 4:2:0 fills its 16x16 units exactly, while 41x23 does not.
    const Kind kinds[] = {
        {"baseline 4:2:0", baseline, 48, 32},
        {"baseline 4:4:4", full, 40, 24},
        {"baseline 4:2:2", wide, 35, 21},
        {"grey", grey, 30, 30},
        {"progressive 4:2:0", progressive, 48, 40},
        {"progressive grey", progressiveGrey, 27, 19},
        {"progressive 4:4:4 quality 100", progressiveFull, 33, 17},
        {"restart every row", restarts, 50, 40},
        {"progressive with restarts", progressiveRestarts, 50, 40},
        {"optimised tables", optimized, 41, 23},
        {"quality 100", best, 17, 9},
        {"1x1", baseline, 1, 1},
    };
    std::vector<Named> out;
    for (const Kind& k : kinds)
        out.push_back({std::string("JPEG ") + k.name, tp::jpeg(k.w, k.h, k.jpeg), k.w, k.h});
    return out;
}

TEST(PictureCheck, WholePicturesOfEveryKindPass) {
    for (const auto& list : {pngs(), jpegs()})
        for (const Named& p : list) {
            std::string why;
            auto facts = checkPicture(p.bytes, &why);
            // An ASSERT, because the lines below dereference facts.
            ASSERT_TRUE(facts) << p.name << ": " << why;
            EXPECT_EQ(facts->width, p.width) << p.name;
            EXPECT_EQ(facts->height, p.height) << p.name;
            // The format is a C string, so it is compared by content: "PNG RGBA 8" must give
            // "PNG".
            EXPECT_STREQ(facts->format, p.name.substr(0, p.name.find(' ')).c_str()) << p.name;
            // Bytes after the end are no part of the picture.
            EXPECT_TRUE(checkPicture(p.bytes + "trailing junk")) << p.name;
        }
    // The cut and damage tests below use this same decoder as their judge. If it complained about
    // whole pictures, its complaints about broken ones would mean nothing.
    for (const Named& p : jpegs()) EXPECT_TRUE(tp::libjpegDecodesCleanly(p.bytes)) << p.name;
}

TEST(PictureCheck, EveryCutIsRefused) {
    for (const auto& list : {pngs(), jpegs()})
        for (const Named& p : list)
            for (size_t n = 0; n < p.bytes.size(); ++n) {
                const std::string cut = p.bytes.substr(0, n);
                // Fresh for each cut, so a reason left by an earlier refusal cannot satisfy the
                // check below.
                std::string why;
                EXPECT_FALSE(checkPicture(cut, &why))
                    << p.name << " cut to " << n << " of " << p.bytes.size();
                EXPECT_FALSE(why.empty());
            }
    // libjpeg too finds every cut JPEG broken (it would draw grey where the data ends).
    for (const Named& p : jpegs())
        for (size_t n = 2; n < p.bytes.size(); n += 7)
            EXPECT_FALSE(tp::libjpegDecodesCleanly(p.bytes.substr(0, n))) << p.name << " cut to " << n;
}

TEST(PictureCheck, AnyDamagedPngByteIsRefused) {
    // Every byte of a PNG is under a chunk's CRC, in a length or type that the CRC then misses, or in
    // the signature.
    for (const Named& p : pngs())
        for (size_t i = 0; i < p.bytes.size(); ++i) {
            std::string damaged = p.bytes;
            // XOR with a non-zero mask changes the byte whatever it held, for example 0x89 to
            // 0xD3. A CRC-32 catches every change confined to a single byte.
            damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
            EXPECT_FALSE(checkPicture(damaged)) << p.name << " byte " << i;
        }
}

// Rebuilds a PNG's chunks with valid CRCs, so that only what the test changes is wrong.
std::string chunk(const std::string& type, const std::string& data) {
    std::string out;
    // The length field counts the data alone, not the type or the CRC: IEND with no data gets 0.
    const uint32_t n = static_cast<uint32_t>(data.size());
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>(n >> s & 0xFF);
    out += type + data;
    // The CRC runs over the type and then the data, but not the length. The fixed 4 means that
    // type must be four characters long.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    // Continues from the type's CRC. An empty string's data() is not null, so for IEND this leaves
    // the CRC as it was; zlib would answer a null pointer with its starting value instead.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>(crc >> s & 0xFF);
    return out;
}
// Most significant byte first, as PNG stores its numbers: 20000 becomes 00 00 4E 20. The braced
// list keeps zero bytes, which a C string would end at.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 8 & 0xFF),
            static_cast<char>(v & 0xFF)};
}
std::string deflated(const std::string& raw) {
    // The worst-case size, so compress() cannot run out of room. It then overwrites size with the
    // length really used.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    // Without this the unused zero bytes would follow the stream, which is itself one of the
    // faults tried below.
    out.resize(size);
    return out;
}

TEST(PictureCheck, PngsWhoseChecksumsHoldButWhoseContentIsWrongAreRefused) {
    const std::string sig = "\x89PNG\r\n\x1a\n";
    // Builds the 13 data bytes of the header: width, height, depth, colour type, compression
    // method, filter method and interlacing. The two methods stay 0, the only value PNG defines.
    auto ihdr = [](uint32_t w, uint32_t h, int depth, int type, int interlace = 0) {
        return chunk("IHDR", be32(w) + be32(h) +
                                 std::string{static_cast<char>(depth), static_cast<char>(type), 0, 0,
                                             static_cast<char>(interlace)});
    };
    // 2x2 RGB: two rows of a filter byte and six bytes.
    const std::string rows = std::string(
        "\0"
        "abcdef"
        "\1"
        "ghijkl",
        14);
    const std::string good = sig + ihdr(2, 2, 8, 2) + chunk("IDAT", deflated(rows)) + chunk("IEND", "");
    // Shows that the helpers build an acceptable picture, so the refusals below come from what
    // each case changes.
    ASSERT_TRUE(checkPicture(good));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Sizes are worked out so that the stated fault stands out. The stream holds 14 bytes, where a
    // 2x3 header needs 21 and a 2x1 header needs 7. The too wide picture has its full 1 + 20000
    // bytes, so its data agrees with its header. Filter 5 is one past PNG's last, 4. The capital
    // first letter of ABCD marks a chunk as critical; the small one of zzZz, further down, marks
    // it as ancillary.
    const Case cases[] = {
        {"a row too few", sig + ihdr(2, 3, 8, 2) + chunk("IDAT", deflated(rows)) + chunk("IEND", "")},
        {"a row too many", sig + ihdr(2, 1, 8, 2) + chunk("IDAT", deflated(rows)) + chunk("IEND", "")},
        {"unknown filter", sig + ihdr(2, 2, 8, 2) +
                               chunk("IDAT", deflated(std::string("\0abcdef\5ghijkl", 14))) +
                               chunk("IEND", "")},
        {"not zlib", sig + ihdr(2, 2, 8, 2) + chunk("IDAT", rows) + chunk("IEND", "")},
        {"zlib stream cut",
         sig + ihdr(2, 2, 8, 2) + chunk("IDAT", deflated(rows).substr(0, 8)) + chunk("IEND", "")},
        {"data after the stream",
         sig + ihdr(2, 2, 8, 2) + chunk("IDAT", deflated(rows) + "xx") + chunk("IEND", "")},
        {"no IEND", sig + ihdr(2, 2, 8, 2) + chunk("IDAT", deflated(rows))},
        {"no IDAT", sig + ihdr(2, 2, 8, 2) + chunk("IEND", "")},
        {"IDAT runs split", sig + ihdr(2, 2, 8, 2) + chunk("IDAT", deflated(rows).substr(0, 5)) +
                                chunk("tEXt", "a\0b") + chunk("IDAT", deflated(rows).substr(5)) +
                                chunk("IEND", "")},
        {"palette picture without palette",
         sig + ihdr(2, 2, 8, 3) + chunk("IDAT", deflated(std::string("\0ab\0cd", 6))) + chunk("IEND", "")},
        {"impossible depth", sig + ihdr(2, 2, 3, 2) + chunk("IDAT", deflated(rows)) + chunk("IEND", "")},
        {"zero width", sig + ihdr(0, 2, 8, 2) + chunk("IDAT", deflated(rows)) + chunk("IEND", "")},
        {"too wide",
         sig + ihdr(20000, 1, 8, 0) + chunk("IDAT", deflated(std::string(20001, '\0'))) + chunk("IEND", "")},
        {"too many pixels", sig + ihdr(16384, 8192, 1, 0) + chunk("IEND", "")},
        {"unknown critical chunk",
         sig + ihdr(2, 2, 8, 2) + chunk("ABCD", "x") + chunk("IDAT", deflated(rows)) + chunk("IEND", "")},
        {"header not first",
         sig + chunk("tEXt", "a\0b") + ihdr(2, 2, 8, 2) + chunk("IDAT", deflated(rows)) + chunk("IEND", "")},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(checkPicture(c.bytes, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // An ancillary chunk the check does not know is skipped, as a decoder skips it.
    EXPECT_TRUE(checkPicture(sig + ihdr(2, 2, 8, 2) + chunk("zzZz", "x") + chunk("IDAT", deflated(rows)) +
                             chunk("IEND", "")));
}

TEST(PictureCheck, EveryDamageLibjpegNoticesIsRefused) {
    // A flipped byte in a JPEG's compressed data may still decode to other valid codes (then no
    // decoder can tell); whenever libjpeg notices the damage, the check must refuse the picture too.
    // The JFIF segment that libjpeg writes first is left alone: it is about the picture (its version,
    // its pixel density), and a decoder that finds it odd says so but draws the same picture.
    int noticed = 0;
    for (const Named& p : jpegs()) {
        // The skip below relies on the APP0 marker coming straight after the two-byte start
        // marker.
        ASSERT_EQ(p.bytes.substr(2, 2), "\xff\xe0") << p.name;
        // The segment's length counts its own two bytes but not the marker, hence 4 plus the
        // length: a length of 16 ends the segment at byte 20. The casts keep bytes above 0x7F from
        // turning negative where char is signed.
        const size_t jfifEnd =
            4 + (static_cast<unsigned char>(p.bytes[4]) << 8 | static_cast<unsigned char>(p.bytes[5]));
        for (size_t i = jfifEnd; i < p.bytes.size(); ++i) {
            // One low bit, one higher bit, and all eight bits.
            for (unsigned char mask : {0x01, 0x10, 0xFF}) {
                std::string damaged = p.bytes;
                damaged[i] = static_cast<char>(damaged[i] ^ mask);
                if (tp::libjpegDecodesCleanly(damaged)) continue;
                ++noticed;
                EXPECT_FALSE(checkPicture(damaged)) << p.name << " byte " << i << " ^ " << int(mask);
            }
        }
    }
    EXPECT_GT(noticed, 1000);
}

TEST(PictureCheck, OtherKindsAndJpegsOfKindsNotShownAreRefused) {
    const std::string base = tp::jpeg(16, 16, {});
    // The frame header's marker byte, to try the kinds the check does not take.
    const size_t sof = base.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    auto withMarker = [&](unsigned char m) {
        std::string s = base;
        // Only the marker's second byte changes; the rest of the frame header still describes a
        // baseline picture.
        s[sof + 1] = static_cast<char>(m);
        return s;
    };
    std::string heightZero = base;
    // A height of 0 is how JPEG says that the number of lines follows in a later marker.
    heightZero[sof + 5] = heightZero[sof + 6] = 0;
    std::string twelveBit = base;
    twelveBit[sof + 4] = 12;
    const size_t dht = base.find("\xff\xc4");
    // Cuts out the first Huffman table segment whole: two marker bytes plus a length that counts
    // itself, so a length of 31 removes 33 bytes.
    std::string noTables = base.substr(0, dht) + base.substr(dht + 2 +
                                                             (static_cast<unsigned char>(base[dht + 2]) << 8 |
                                                              static_cast<unsigned char>(base[dht + 3])));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
        {"an error page", "<html><body>502 Bad Gateway</body></html>"},
        {"PNG signature alone", "\x89PNG\r\n\x1a\n"},
        {"JPEG start alone", "\xff\xd8"},
        {"JPEG end at once", "\xff\xd8\xff\xd9"},
        {"lossless JPEG", withMarker(0xC3)},
        {"arithmetic-coded JPEG", withMarker(0xC9)},
        {"height in a later marker", heightZero},
        {"12 bits per sample", twelveBit},
        {"no Huffman tables", noTables},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(checkPicture(c.bytes, &why)) << c.what;
        // Even empty input must come back with a reason.
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

}  // namespace
