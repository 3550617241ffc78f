/*
 * Decides whether bytes are a whole PNG or JPEG by walking all the compressed data without keeping
 * any pixels. checkPicture picks the format from the leading bytes. For a PNG, each chunk's
 * checksum is tested, Inflater unpacks the image data through a fixed buffer, and PngRows counts
 * the result against the size in the header. For a JPEG, JpegCheck collects tables and the frame
 * from the segments, then reads each scan's codes through BitReader and Huffman. The first problem
 * ends the check with a text for the caller; success gives the format and size. All changing state
 * belongs to objects made for one call.
 */
#include "engine/PictureCheck.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace engine {

namespace {

using Bytes = const unsigned char*;

// Each byte is widened before its shift, so a first byte of 0x80 or more never lands in a signed
// int's sign bit. Bytes 00 00 01 00 give 256.
uint32_t be32(Bytes p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
uint16_t be16(Bytes p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Both sides are bounded before they are multiplied, and the product is taken in 64 bits, so a PNG
// header claiming four billion pixels a side is refused without overflow. Later narrowing to int
// relies on this check.
bool sizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

// Returns the empty result so that a caller can fail in one statement; `why` may be null when no
// text is wanted.
std::optional<PictureFacts> fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// PNG

// The rows the inflated image data must hold: for each of the one or seven passes, its row count and
// the bytes of one row after the filter byte.
class PngRows {
public:
    // Without interlacing there is one pass of the full size. With it, seven passes each take a
    // sparse grid of pixels given by a start (kX, kY) and a step (kDx, kDy). A 1x1 interlaced
    // picture keeps only the first pass, as the others start beyond it or have no rows.
    PngRows(uint32_t width, uint32_t height, int bitsPerPixel, bool interlaced) {
        static constexpr int kX[7] = {0, 4, 0, 2, 0, 1, 0}, kY[7] = {0, 0, 4, 0, 2, 0, 1};
        static constexpr int kDx[7] = {8, 8, 4, 4, 2, 2, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
        auto add = [&](uint64_t w, uint64_t h) {
            if (w == 0 || h == 0) return;  // a pass with no pixels has no rows at all
            // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
            passes_.push_back({h, (w * static_cast<uint64_t>(bitsPerPixel) + 7) / 8});
        };
        if (!interlaced) {
            add(width, height);
        } else {
            // The comparison comes before the subtraction because the values are unsigned: width 3
            // minus start 4 would wrap to a huge count. For width 5 the first pass has (5 - 0 + 7)
            // / 8 = 1 column and the third (5 - 0 + 3) / 4 = 2.
            for (int p = 0; p < 7; ++p)
                add(width > uint32_t(kX[p]) ? (width - kX[p] + kDx[p] - 1) / kDx[p] : 0,
                    height > uint32_t(kY[p]) ? (height - kY[p] + kDy[p] - 1) / kDy[p] : 0);
        }
    }

    // Takes the next inflated bytes; false when there are more than the rows hold or a row's filter
    // byte is not one of the five filters.
    bool take(const unsigned char* data, size_t size, std::string& why) {
        // The position is kept in pass_, row_ and inRow_ between calls, since a buffer can end
        // anywhere, even between a filter byte and its row.
        while (size > 0) {
            // Tested before the next byte is looked at, so passes_[pass_] below is in range.
            if (pass_ == passes_.size()) {
                why = "the image data is longer than the header says";
                return false;
            }
            const Pass& p = passes_[pass_];
            if (inRow_ == 0) {
                if (*data > 4) {
                    why = "a row has an unknown filter (" + std::to_string(*data) + ")";
                    return false;
                }
                ++data;
                --size;
                inRow_ = 1;
            }
            // inRow_ counts the filter byte too, so a row is rowBytes + 1 long. With rowBytes 2
            // and only the filter read, 2 + 1 - 1 = 2 bytes are still due. The step is 0 when the
            // buffer ended at the filter byte.
            const uint64_t step = std::min<uint64_t>(size, p.rowBytes + 1 - inRow_);
            data += step;
            size -= static_cast<size_t>(step);
            inRow_ += step;
            if (inRow_ == p.rowBytes + 1) {
                inRow_ = 0;
                if (++row_ == p.rows) {
                    row_ = 0;
                    ++pass_;
                }
            }
        }
        return true;
    }
    // pass_ moves on only after the last byte of a pass's last row, so a half-filled row also
    // counts as incomplete.
    bool complete() const { return pass_ == passes_.size(); }

private:
    struct Pass {
        uint64_t rows, rowBytes;
    };
    std::vector<Pass> passes_;
    size_t pass_ = 0;
    uint64_t row_ = 0, inRow_ = 0;
};

// One zlib stream that lives across all IDAT chunks, because the compressed data may be split
// between chunks at any byte. The output buffer is reused for each step, so memory use does not
// grow with the picture.
class Inflater {
public:
    // A failed set-up is remembered and reported by feed; the destructor then skips inflateEnd.
    Inflater() { ok_ = inflateInit(&z_) == Z_OK; }
    ~Inflater() {
        if (ok_) inflateEnd(&z_);
    }
    // A copy would share zlib's internal state, and both destructors would release it.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Inflates one IDAT chunk's bytes into `rows`.
    bool feed(Bytes data, size_t size, PngRows& rows, std::string& why) {
        if (!ok_) {
            why = "no memory to inflate the image data";
            return false;
        }
        // An empty IDAT chunk after the stream's end is harmless and accepted; a single further
        // byte is not.
        if (ended_) {
            if (size == 0) return true;
            why = "compressed data after the end of the image data";
            return false;
        }
        // zlib's pointer is not const by default, though inflate only reads the input. The size
        // fits uInt because checkPng refuses chunk lengths above 0x7FFFFFFF.
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = static_cast<uInt>(size);
        while (true) {
            z_.next_out = out_.data();
            z_.avail_out = static_cast<uInt>(out_.size());
            const int ret = inflate(&z_, Z_NO_FLUSH);
            const size_t produced = out_.size() - z_.avail_out;
            // Output is handed over before the return code is judged, as the call that ends the
            // stream can also deliver its last bytes. It also stops early when a small file
            // expands to more than the header allows.
            if (produced > 0 && !rows.take(out_.data(), produced, why)) return false;
            if (ret == Z_STREAM_END) {
                ended_ = true;
                if (z_.avail_in > 0) {
                    why = "compressed data after the end of the image data";
                    return false;
                }
                return true;
            }
            // Z_BUF_ERROR only means that no progress was possible, as with an empty chunk, so it
            // is left to the tests below. Other codes, including a request for a preset
            // dictionary, end the check.
            if (ret != Z_OK && ret != Z_BUF_ERROR) {
                why =
                    std::string("the image data does not inflate (") + (z_.msg ? z_.msg : "zlib error") + ")";
                return false;
            }
            // Space left in the output buffer shows that zlib holds nothing back. If the buffer
            // came out full, more may be waiting even with no input left, so the loop goes round
            // again.
            if (z_.avail_in == 0 && z_.avail_out > 0) return true;  // all taken: on to the next chunk
            if (ret == Z_BUF_ERROR) {
                why = "the image data does not inflate";
                return false;
            }
        }
    }
    bool ended() const { return ended_; }

private:
    z_stream z_{};
    bool ok_ = false, ended_ = false;
    std::array<unsigned char, 64 * 1024> out_{};
};

// The caller has already matched the 8 signature bytes, so pos starts after them and size - pos
// cannot wrap. The walk stops at IEND, and bytes after it are not looked at.
std::optional<PictureFacts> checkPng(std::string_view text, std::string* why) {
    const auto* b = reinterpret_cast<Bytes>(text.data());
    const size_t size = text.size();
    size_t pos = 8;
    bool header = false, palette = false, end = false;
    int idat = 0;  // 0: none yet, 1: in the run of IDAT chunks, 2: after it
    uint32_t width = 0, height = 0;
    int colorType = 0;
    std::optional<PngRows> rows;
    Inflater inflater;
    std::string problem;
    while (!end) {
        // The smallest chunk is 12 bytes: length, type and checksum, four each.
        if (size - pos < 12) return fail(why, "the PNG is cut short");
        const uint32_t length = be32(b + pos);
        Bytes type = b + pos + 4;
        if (length > 0x7FFFFFFFu) return fail(why, "a PNG chunk has an impossible length");
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return fail(why, "a PNG chunk has a damaged type");
        // The 12 bytes are known to be there, so subtracting them first avoids a sum that could
        // overflow.
        if (size - pos - 12 < length) return fail(why, "the PNG is cut short");
        Bytes data = type + 4;
        // The checksum covers the type and the data but not the length field, hence length + 4
        // bytes from the type. The inner call gives zlib's starting value.
        const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), type, length + 4));
        if (crc != be32(data + length)) return fail(why, "a PNG chunk's checksum does not match (damaged)");
        const std::string name(reinterpret_cast<const char*>(type), 4);
        // Having the header first also guarantees that `rows` is filled before an IDAT chunk uses
        // it.
        if (!header && name != "IHDR") return fail(why, "the PNG does not start with its header");
        if (name == "IHDR") {
            if (header) return fail(why, "the PNG has two headers");
            if (length != 13) return fail(why, "the PNG header has the wrong length");
            header = true;
            width = be32(data);
            height = be32(data + 4);
            const int depth = data[8];
            colorType = data[9];
            if (!sizeAllowed(width, height))
                return fail(why, "the PNG is " + std::to_string(width) + "x" + std::to_string(height) +
                                     " pixels, more than a picture may have");
            // Channels by colour type; the zeros at 1 and 5 are never used because the switch
            // refuses those types. It also keeps the index within 0 to 6. Type 6 at depth 8 gives
            // 4 * 8 = 32 bits per pixel.
            static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
            bool valid = false;
            switch (colorType) {
                case 0:
                    valid = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
                    break;
                case 3:
                    valid = depth == 1 || depth == 2 || depth == 4 || depth == 8;
                    break;
                case 2:
                case 4:
                case 6:
                    valid = depth == 8 || depth == 16;
                    break;
                default:
                    break;
            }
            if (!valid) return fail(why, "the PNG has an impossible pixel format");
            if (data[10] != 0 || data[11] != 0 || data[12] > 1)
                return fail(why, "the PNG names an unknown compression, filter or interlace method");
            rows.emplace(width, height, kChannels[colorType] * depth, data[12] == 1);
        } else if (name == "PLTE") {
            // A palette may come once and only before image data. Its entries are three bytes
            // each, so 768 bytes hold the most, 256.
            if (palette || idat) return fail(why, "the PNG palette is misplaced");
            if (length == 0 || length % 3 != 0 || length > 768)
                return fail(why, "the PNG palette is damaged");
            palette = true;
        } else if (name == "IDAT") {
            if (idat == 2) return fail(why, "the PNG's image data is not in one run of chunks");
            idat = 1;
            if (!inflater.feed(data, length, *rows, problem)) return fail(why, "PNG: " + problem);
        } else if (name == "IEND") {
            if (length != 0) return fail(why, "the PNG end chunk is damaged");
            end = true;
        } else {
            // Another chunk after the image data closes the run, so an IDAT that follows it is
            // refused.
            if (idat == 1) idat = 2;
            // A critical chunk (upper-case first letter) that a decoder does not know stops it.
            if (type[0] >= 'A' && type[0] <= 'Z')
                return fail(why, "the PNG has an unknown critical chunk " + name);
        }
        pos += 12 + size_t{length};
    }
    // What is missing can be judged only after the end chunk. Only colour type 3 stores indexes
    // and so cannot do without a palette.
    if (colorType == 3 && !palette) return fail(why, "the PNG has no palette");
    if (!idat) return fail(why, "the PNG has no image data");
    // Both tests are needed: a stream can end properly with too few rows, or deliver all rows and
    // lack its own ending and checksum.
    if (!inflater.ended() || !rows->complete()) return fail(why, "the PNG's image data is cut short");
    return PictureFacts{"PNG", static_cast<int>(width), static_cast<int>(height)};
}

// ---------------------------------------------------------------------------------------------
// JPEG

struct Huffman {
    // Set only when build succeeds, so a scan can refuse a table that never arrived.
    bool defined = false;
    // Canonical codes: of each length, the largest code (-1: none) and where its symbols start.
    std::array<int32_t, 17> maxCode{};
    // Added to a code of that length, this gives the index into symbols; it is often negative,
    // since codes run ahead of symbol positions.
    std::array<int32_t, 17> offset{};
    std::array<uint8_t, 256> symbols{};
    // The codes of up to kFast bits, looked up by the next kFast bits: length (0: longer) and symbol.
    static constexpr int kFast = 9;
    std::array<uint8_t, 1 << kFast> fastLength{};
    std::array<uint8_t, 1 << kFast> fastSymbol{};

    // From a DHT table's 16 counts and symbols; false when the counts cannot form a prefix code.
    bool build(Bytes counts, Bytes values, int total) {
        *this = Huffman();
        // The caller has checked that total is at most 256 and that the segment holds that many
        // values.
        std::copy(values, values + total, symbols.begin());
        int32_t code = 0, k = 0;
        // Codes count up within a length and double on moving to the next. With two codes of
        // length 2 and three of length 3, the first are 00 and 01, then code 2 doubles to 4 and
        // gives 100, 101, 110. offset[3] is 2 - 4 = -2, so code 5 finds symbol 3.
        for (int length = 1; length <= 16; ++length) {
            const int n = counts[length - 1];
            offset[length] = k - code;
            // Codes of this length must fit in it, and the all-ones code is never used.
            if (n > 0 && code + n >= (int32_t{1} << length)) return false;
            for (int i = 0; i < n; ++i, ++code, ++k) {
                if (length <= kFast) {
                    // A short code fills each 9-bit entry that begins with it: code 01 of length 2
                    // fills entries 1 << 7 = 128 up to 255, so one lookup works whatever bits
                    // follow.
                    const int first = code << (kFast - length), last = (code + 1) << (kFast - length);
                    for (int f = first; f < last; ++f) {
                        fastLength[f] = static_cast<uint8_t>(length);
                        fastSymbol[f] = values[k];
                    }
                }
            }
            // A prefix being decoded is never negative, so -1 can never match for a length without
            // codes.
            maxCode[length] = n ? code - 1 : -1;
            code <<= 1;
        }
        defined = true;
        return true;
    }
};

// The compressed data of a scan, bit by bit: stuffed zero bytes dropped, stopping before the next
// marker. Reading past that point means the data ran out before the scan was whole.
class BitReader {
public:
    // `end` is the end of the whole file, not of the scan, whose length is not stored; fill finds
    // the scan's end by its marker.
    BitReader(Bytes at, Bytes end) : p_(at), end_(end) {}

    bool bits(int n, uint32_t& value) {
        // Handled apart because the shift below would be by 64, the full width, which C++ leaves
        // undefined.
        if (n == 0) {
            value = 0;
            return true;
        }
        if (count_ < n) fill();
        if (count_ < n) return false;
        // Unread bits sit at the top of buf_, so the next n come down by 64 - n. If the top bits
        // are 1011 and n is 3, the value is 5 and the final 1 moves to the top.
        value = static_cast<uint32_t>(buf_ >> (64 - n));
        buf_ <<= n;
        count_ -= n;
        return true;
    }
    bool decode(const Huffman& h, int& symbol) {
        // No code is longer than 16 bits. Near the end of the data fewer may be left, and the
        // length test further down catches that.
        if (count_ < 16) fill();
        const uint32_t look = static_cast<uint32_t>(buf_ >> 48);  // zeros past the end
        const int fast = h.fastLength[look >> (16 - Huffman::kFast)];
        int length = fast;
        if (fast) {
            symbol = h.fastSymbol[look >> (16 - Huffman::kFast)];
        } else {
            length = 0;
            // Codes too long for the fast table. Since longer codes continue counting from the
            // shorter ones, the first length whose largest code is not below the prefix is the
            // right one.
            for (int l = Huffman::kFast + 1; l <= 16; ++l) {
                const int32_t code = static_cast<int32_t>(look >> (16 - l));
                if (code <= h.maxCode[l]) {
                    length = l;
                    symbol = h.symbols[static_cast<size_t>(h.offset[l] + code)];
                    break;
                }
            }
            if (length == 0) return false;  // no such code: damaged
        }
        // The zeros below the last real bit can look like a valid code, so a match counts only if
        // all its bits were really read.
        if (length > count_) return false;  // the code runs past the data
        buf_ <<= length;
        count_ -= length;
        return true;
    }
    // At the end of a scan or restart interval: only the padding bits of the last byte may be left,
    // and the next thing must be a marker. Answers where that marker starts.
    bool atMarker(Bytes& marker) {
        // Up to 7 bits can be padding; 8 or more mean that the blocks ended before the data did.
        if (count_ >= 8) return false;  // whole bytes no block used
        buf_ = 0;
        count_ = 0;
        // After the padding is dropped, a refill must bring nothing and must stop at a marker. Any
        // byte it finds is unused data, and stopping without a marker means the file ended.
        fill();
        if (count_ > 0 || !marker_) return false;
        marker = p_;
        return true;
    }
    // Goes on after a restart marker.
    void restart(Bytes after) {
        // `after` is the byte following the marker code. marker_ must be cleared, or fill would
        // never read again.
        p_ = after;
        marker_ = false;
        buf_ = 0;
        count_ = 0;
    }

private:
    void fill() {
        // At 56 bits or fewer one more byte still fits in the 64-bit buffer. Once a marker is
        // seen, p_ stays on its 0xFF.
        while (count_ <= 56 && !marker_ && p_ < end_) {
            unsigned char c = *p_;
            if (c == 0xFF) {
                // A lone 0xFF at the file's end could be data or a marker. marker_ stays false, so
                // atMarker fails.
                if (p_ + 1 >= end_) return;  // cut short right there
                if (p_[1] != 0x00) {
                    marker_ = true;
                    return;
                }
                // The pair FF 00 stands for one data byte of 0xFF: c keeps that value and both
                // bytes are passed.
                p_ += 2;
            } else {
                ++p_;
            }
            // New bytes go directly below the unread bits: with 8 bits held, the shift is 48.
            buf_ |= uint64_t{c} << (56 - count_);
            count_ += 8;
        }
    }
    Bytes p_, end_;
    uint64_t buf_ = 0;
    int count_ = 0;
    bool marker_ = false;
};

// A brace initialiser with -1 would set only the first element and leave the others zero, which
// here would mean "sent down to bit 0".
std::array<int, 64> filledWith(int value) {
    std::array<int, 64> a;
    a.fill(value);
    return a;
}

// One colour component of the frame. h and v are its blocks across and down in one MCU, and table
// is the quantisation table it names. The block counts come in two kinds because a scan of one
// component skips the padding blocks that an interleaved scan includes.
struct Component {
    int id = 0, h = 1, v = 1, table = 0;
    int blocksW = 0, blocksH = 0;   // blocks that hold pixels
    int paddedW = 0;                // blocks per row of whole MCUs
    bool scanned = false;           // in a sequential scan, or a progressive DC scan
    std::vector<uint64_t> nonzero;  // progressive: which coefficients of each block are set so far
    std::array<int, 64> coefBits = filledWith(-1);  // progressive: each coefficient's lowest bit so far
    // Blocks are stored row by row at the padded width, so both kinds of scan reach the same
    // entry. Only for progressive frames, as nonzero is empty otherwise.
    uint64_t& mask(int bx, int by) { return nonzero[static_cast<size_t>(by) * paddedW + bx]; }
};

// Holds the state of one picture and is run once. Tables and the restart interval stay in force
// for later scans until a segment replaces them, so segments must be handled in file order. Each
// step returns false on the first problem, with the text in why_.
class JpegCheck {
public:
    JpegCheck(std::string_view text) : b_(reinterpret_cast<Bytes>(text.data())), size_(text.size()) {}

    std::optional<PictureFacts> run(std::string* why) {
        if (!parse()) return fail(why, "JPEG: " + why_);
        return PictureFacts{"JPEG", width_, height_};
    }

private:
    bool bad(std::string text) {
        why_ = std::move(text);
        return false;
    }

    // Starts after the two bytes that checkPicture matched. Each round reads one marker and its
    // segment; a scan also takes the compressed data that follows.
    bool parse() {
        size_t pos = 2;
        while (true) {
            if (pos >= size_) return bad("cut short");
            if (b_[pos] != 0xFF) return bad("stray bytes between segments (damaged)");
            while (pos < size_ && b_[pos] == 0xFF) ++pos;  // fill bytes
            if (pos >= size_) return bad("cut short");
            const int marker = b_[pos++];
            if (marker == 0xD9) {  // end of image
                // Reaching the end marker is not enough: each component of the frame needs a scan,
                // or for a progressive picture its DC scan. Missing refinements are accepted.
                // Bytes after the marker are not read.
                if (!frame_) return bad("no frame before the end marker");
                if (scans_ == 0) return bad("no scan before the end marker");
                for (const Component& c : components_)
                    if (!c.scanned) return bad("a colour component never arrives");
                return true;
            }
            // This marker stands alone, with no length field to read.
            if (marker == 0x01) continue;
            if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x00)
                return bad("a marker out of place (damaged)");
            if (size_ - pos < 2) return bad("cut short");
            // The length counts its own two bytes, so 2 is the least and an empty segment has n =
            // 0.
            const size_t length = be16(b_ + pos);
            if (length < 2) return bad("a segment has an impossible length");
            if (size_ - pos < length) return bad("cut short");
            Bytes seg = b_ + pos + 2;
            const size_t n = length - 2;
            pos += length;
            if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
                if (!frameHeader(seg, n, marker == 0xC2)) return false;
            } else if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8) ||
                       marker == 0xCC) {
                return bad("a kind of JPEG that is not shown (lossless, hierarchical or arithmetic coding)");
            } else if (marker == 0xC4) {
                if (!huffmanTables(seg, n)) return false;
            } else if (marker == 0xDB) {
                if (!quantTables(seg, n)) return false;
            } else if (marker == 0xDD) {
                if (n != 2) return bad("the restart interval segment is damaged");
                restartInterval_ = be16(seg);
            } else if (marker == 0xDA) {
                // The compressed data has no stored length, so scan reports where the next marker
                // starts and the walk resumes there.
                size_t next = 0;
                if (!scan(seg, n, b_ + pos, next)) return false;
                pos = next;
            } else if (marker == 0xDC) {
                return bad("the height comes after the scan (DNL), which is not supported");
            } else if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE ||
                       (marker >= 0xF0 && marker <= 0xFD)) {
                // Application data and comments: skipped.
            } else {
                return bad("an unknown marker (damaged)");
            }
        }
    }

    bool frameHeader(Bytes s, size_t n, bool progressive) {
        if (frame_) return bad("two frames");
        if (n < 6) return bad("the frame header is damaged");
        if (s[0] != 8) return bad("not 8 bits per sample");
        height_ = be16(s + 1);
        width_ = be16(s + 3);
        const int count = s[5];
        if (height_ == 0) return bad("the height comes after the scan (DNL), which is not supported");
        if (!sizeAllowed(width_, height_))
            return bad(std::to_string(width_) + "x" + std::to_string(height_) +
                       " pixels, more than a picture may have");
        if (count < 1 || count > 4 || n != 6 + size_t(count) * 3) return bad("the frame header is damaged");
        progressive_ = progressive;
        for (int i = 0; i < count; ++i) {
            Component c;
            // Three bytes per component: id, sampling factors with h in the upper four bits and v
            // in the lower, and table number. A byte of 0x21 means h 2, v 1.
            c.id = s[6 + i * 3];
            c.h = s[7 + i * 3] >> 4;
            c.v = s[7 + i * 3] & 15;
            c.table = s[8 + i * 3];
            if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.table > 3)
                return bad("the frame header is damaged");
            for (const Component& o : components_)
                if (o.id == c.id) return bad("two components with one id");
            maxH_ = std::max(maxH_, c.h);
            maxV_ = std::max(maxV_, c.v);
            components_.push_back(c);
        }
        // Needs the largest factors of all components, so the sizes wait for the first loop to
        // end. For width 100 and maxH_ 2, an MCU is 16 pixels wide and (100 + 15) / 16 = 7 cover
        // the row.
        mcusX_ = (width_ + 8 * maxH_ - 1) / (8 * maxH_);
        mcusY_ = (height_ + 8 * maxV_ - 1) / (8 * maxV_);
        for (Component& c : components_) {
            // Continuing with width 100: a component with h 2 has 100 samples across, 13 blocks
            // with pixels and 7 * 2 = 14 padded. One with h 1 has 50 samples and 7 blocks either
            // way.
            const int w = (width_ * c.h + maxH_ - 1) / maxH_, h = (height_ * c.v + maxV_ - 1) / maxV_;
            c.blocksW = (w + 7) / 8;
            c.blocksH = (h + 7) / 8;
            c.paddedW = mcusX_ * c.h;
            if (progressive_) c.nonzero.assign(static_cast<size_t>(c.paddedW) * mcusY_ * c.v, 0);
        }
        frame_ = true;
        return true;
    }

    // One segment may hold several tables, each 17 bytes of kind, id and counts followed by its
    // symbols. A table with an id already used replaces the earlier one.
    bool huffmanTables(Bytes s, size_t n) {
        size_t at = 0;
        while (at < n) {
            if (n - at < 17) return bad("a Huffman table is damaged");
            const int kind = s[at] >> 4, id = s[at] & 15;
            if (kind > 1 || id > 3) return bad("a Huffman table is damaged");
            int total = 0;
            for (int i = 1; i <= 16; ++i) total += s[at + i];
            // The test above leaves at least 17 bytes, so the subtraction cannot wrap.
            if (total > 256 || n - at - 17 < size_t(total)) return bad("a Huffman table is damaged");
            Bytes values = s + at + 17;
            // A DC difference has at most 15 bits.
            if (kind == 0)
                for (int i = 0; i < total; ++i)
                    if (values[i] > 15) return bad("a Huffman table is damaged");
            if (!tables_[kind][id].build(s + at + 1, values, total)) return bad("a Huffman table is damaged");
            at += 17 + size_t(total);
        }
        return true;
    }

    // Only the presence of a table is recorded, since its values change the pixels and not how the
    // data is read. Entries take one byte each or two, 64 of them.
    bool quantTables(Bytes s, size_t n) {
        size_t at = 0;
        while (at < n) {
            const int precision = s[at] >> 4, id = s[at] & 15;
            const size_t bytes = precision == 0 ? 64 : 128;
            if (precision > 1 || id > 3 || n - at - 1 < bytes) return bad("a quantisation table is damaged");
            quant_[id] = true;
            at += 1 + bytes;
        }
        return true;
    }

    // Pointers into components_ and tables_, valid for the scan because neither changes while its
    // data is read.
    struct ScanPart {
        Component* c;
        const Huffman* dc;
        const Huffman* ac;
        int pred = 0;
    };

    // Checks the header against the frame and the tables seen so far, then reads each block.
    // `next` is set only on success.
    bool scan(Bytes s, size_t n, Bytes data, size_t& next) {
        if (!frame_) return bad("a scan before the frame header");
        if (n < 1) return bad("a scan header is damaged");
        const int count = s[0];
        if (count < 1 || count > 4 || n != 4 + size_t(count) * 2) return bad("a scan header is damaged");
        // ss_ to se_ is the band of coefficients sent. ah_ and al_ are the lowest bit sent before
        // this scan and by it; ah_ is 0 in a first scan.
        ss_ = s[1 + count * 2];
        se_ = s[2 + count * 2];
        ah_ = s[3 + count * 2] >> 4;
        al_ = s[3 + count * 2] & 15;
        if (!progressive_) {
            if (ss_ != 0 || se_ != 63 || ah_ != 0 || al_ != 0) return bad("a scan header is damaged");
        } else {
            // A progressive scan carries either DC alone or a band of one component's other
            // coefficients. A refinement lowers the bit by exactly one, such as ah_ 2 with al_ 1.
            if (ss_ > se_ || se_ > 63 || (ss_ == 0 && se_ != 0) || (ss_ > 0 && count != 1) || al_ > 13 ||
                (ah_ != 0 && al_ != ah_ - 1))
                return bad("a progressive scan header is damaged");
        }
        parts_.clear();
        int blocksPerMcu = 0;
        for (int i = 0; i < count; ++i) {
            const int id = s[1 + i * 2], dcId = s[2 + i * 2] >> 4, acId = s[2 + i * 2] & 15;
            Component* c = nullptr;
            for (Component& o : components_)
                if (o.id == id) c = &o;
            if (!c) return bad("a scan names a component the frame does not have");
            for (const ScanPart& p : parts_)
                if (p.c == c) return bad("a scan names a component twice");
            if (dcId > 3 || acId > 3) return bad("a scan header is damaged");
            if (!quant_[c->table]) return bad("a quantisation table is missing");
            // A DC refinement reads plain bits and needs no table. A sequential scan, with band 0
            // to 63, needs both.
            const bool needsDc = ss_ == 0 && ah_ == 0, needsAc = se_ > 0;
            if (needsDc && !tables_[0][dcId].defined) return bad("a Huffman table is missing");
            if (needsAc && !tables_[1][acId].defined) return bad("a Huffman table is missing");
            if (progressive_) {
                if (ss_ > 0 && !c->scanned) return bad("detail arrives before the component's DC scan");
                // Each coefficient's bits come in order: a first scan, then refinements each one bit
                // lower than the scan before.
                for (int k = ss_; k <= se_; ++k) {
                    // An unsent coefficient holds -1, which max turns into the 0 of a first scan.
                    // After a first scan with al_ 2, only a scan with ah_ 2 is accepted next; one
                    // with ah_ 1 would skip a step.
                    if (ah_ != std::max(c->coefBits[k], 0)) return bad("a scan refines bits that never came");
                    c->coefBits[k] = al_;
                }
            }
            parts_.push_back({c, &tables_[0][dcId], &tables_[1][acId]});
            blocksPerMcu += c->h * c->v;
        }
        if (count > 1 && blocksPerMcu > 10) return bad("a scan's blocks are too many for one MCU");

        BitReader bits(data, b_ + size_);
        // A scan of one component goes block by block over those that hold pixels. With several
        // components it goes by whole MCUs, padding blocks included.
        const int64_t mcus =
            count == 1 ? int64_t{parts_[0].c->blocksW} * parts_[0].c->blocksH : int64_t{mcusX_} * mcusY_;
        int restarts = 0;
        eobRun_ = 0;
        for (int64_t m = 0; m < mcus; ++m) {
            // Markers stand between intervals, so there is none before the first MCU and none is
            // expected after the last.
            if (restartInterval_ && m > 0 && m % restartInterval_ == 0) {
                Bytes marker = nullptr;
                if (!bits.atMarker(marker)) return bad("the compressed data is damaged or cut short");
                // The marker, after any fill bytes: the next of RST0..RST7.
                while (marker < b_ + size_ && *marker == 0xFF) ++marker;
                if (marker >= b_ + size_) return bad("cut short");
                // The eight markers repeat in turn: after 0xD7, restarts is 8 and 0xD0 is due
                // again. A wrong one shows that an interval was lost.
                if (*marker != 0xD0 + restarts % 8) return bad("a restart marker is missing or out of order");
                ++restarts;
                bits.restart(marker + 1);
                for (ScanPart& p : parts_) p.pred = 0;
                // A run of finished blocks does not carry over a restart.
                eobRun_ = 0;
            }
            if (count == 1) {
                const int w = parts_[0].c->blocksW;
                if (!block(bits, parts_[0], static_cast<int>(m % w), static_cast<int>(m / w))) return false;
            } else {
                const int mx = static_cast<int>(m % mcusX_), my = static_cast<int>(m / mcusX_);
                // Within an MCU each component sends its v rows of h blocks before the next
                // component starts. MCU 3 in a row holds blocks 6 and 7 of a component with h 2.
                for (ScanPart& p : parts_)
                    for (int y = 0; y < p.c->v; ++y)
                        for (int x = 0; x < p.c->h; ++x)
                            if (!block(bits, p, mx * p.c->h + x, my * p.c->v + y)) return false;
            }
        }
        Bytes marker = nullptr;
        if (!bits.atMarker(marker)) return bad("the compressed data is damaged or cut short");
        // Only a scan that includes DC counts; detail scans could not have passed the header check
        // without one before them.
        for (ScanPart& p : parts_)
            if (!progressive_ || ss_ == 0) p.c->scanned = true;
        ++scans_;
        next = static_cast<size_t>(marker - b_);
        return true;
    }

    // Reads one block's codes and throws the values away; it fails when a code is unknown, the
    // data runs out or a position leaves the band. The block's place matters only to progressive
    // detail scans, which must remember which coefficients are set.
    bool block(BitReader& bits, ScanPart& p, int bx, int by) {
        const char* damaged = "the compressed data is damaged or cut short";
        int symbol = 0;
        uint32_t extra = 0;
        if (!progressive_) {
            // The DC symbol is the number of bits that follow, 0 to 15 as huffmanTables ensured.
            if (!bits.decode(*p.dc, symbol) || !bits.bits(symbol, extra)) return bad(damaged);
            for (int k = 1; k < 64;) {
                if (!bits.decode(*p.ac, symbol)) return bad(damaged);
                // The upper four bits are zeros to skip and the lower four the size of the next
                // value. Symbol 0x23 at k 1 skips to 3, reads 3 bits and goes on at 4.
                const int run = symbol >> 4, sz = symbol & 15;
                if (sz) {
                    k += run;
                    if (k > 63 || !bits.bits(sz, extra)) return bad(damaged);
                    ++k;
                } else if (run == 15) {
                    // Sixteen zeros with no value. From k 48 this reaches 64, exactly the end of
                    // the block; from 49 it would pass it and is refused.
                    k += 16;
                    if (k > 64) return bad(damaged);
                } else {
                    break;  // end of block
                }
            }
            return true;
        }
        if (ss_ == 0) {
            // DC: the first scan decodes the difference, a refinement scan adds one bit.
            if (ah_ == 0) {
                if (!bits.decode(*p.dc, symbol) || !bits.bits(symbol, extra)) return bad(damaged);
            } else if (!bits.bits(1, extra)) {
                return bad(damaged);
            }
            return true;
        }
        uint64_t& nonzero = p.c->mask(bx, by);
        if (ah_ == 0) {
            // An earlier block announced that this one has nothing in the band, so no bits are
            // read for it.
            if (eobRun_ > 0) {
                --eobRun_;
                return true;
            }
            for (int k = ss_; k <= se_;) {
                if (!bits.decode(*p.ac, symbol)) return bad(damaged);
                const int run = symbol >> 4, sz = symbol & 15;
                if (sz) {
                    k += run;
                    // The range test also keeps the shift below within the 64-bit mask.
                    if (k > se_ || !bits.bits(sz, extra)) return bad(damaged);
                    nonzero |= uint64_t{1} << k;
                    ++k;
                } else if (run == 15) {
                    k += 16;
                    if (k > se_ + 1) return bad(damaged);
                } else {
                    // A run of blocks with nothing more in this band, this one included.
                    eobRun_ = 1u << run;
                    // With run 3 and extra bits 101 the run is 8 + 5 = 13 blocks, which leaves 12
                    // after this one.
                    if (run) {
                        if (!bits.bits(run, extra)) return bad(damaged);
                        eobRun_ += extra;
                    }
                    --eobRun_;
                    break;
                }
            }
            return true;
        }
        // Refinement of the band: a correction bit for each coefficient already set, and new
        // coefficients of magnitude one placed among the zero ones.
        int k = ss_;
        if (eobRun_ == 0) {
            for (; k <= se_; ++k) {
                if (!bits.decode(*p.ac, symbol)) return bad(damaged);
                int run = symbol >> 4;
                const int sz = symbol & 15;
                if (sz) {
                    // A new coefficient has size 1 and its sign bit comes first, ahead of the
                    // correction bits read on the way to its place.
                    if (sz != 1 || !bits.bits(1, extra)) return bad(damaged);
                } else if (run != 15) {
                    // Not reduced here: the code after the loop finishes this block's correction
                    // bits and then counts it off.
                    eobRun_ = 1u << run;
                    if (run) {
                        if (!bits.bits(run, extra)) return bad(damaged);
                        eobRun_ += extra;
                    }
                    break;
                }
                // Past `run` zero coefficients (and any set ones between them, each with its bit).
                do {
                    // With run 2 the walk passes two zero coefficients and stops on the third. For
                    // a symbol of sixteen zeros, run is 15, so it stops on the sixteenth and the
                    // outer loop's ++k steps past it.
                    if (nonzero >> k & 1) {
                        if (!bits.bits(1, extra)) return bad(damaged);
                    } else if (--run < 0) {
                        break;
                    }
                    ++k;
                } while (k <= se_);
                if (sz) {
                    // The band ended before the zeros did, so the new coefficient has no place.
                    if (k > se_) return bad(damaged);
                    // Marked only after the walk, so its first correction bit is due in the next
                    // refinement scan, not this one.
                    nonzero |= uint64_t{1} << k;
                }
            }
        }
        // Covers blocks inside a run as well as the one that began it. Nothing new appears, but
        // each coefficient already set from k onward still has its correction bit, and skipping
        // those would misread all that follows.
        if (eobRun_ > 0) {
            for (; k <= se_; ++k)
                if ((nonzero >> k & 1) && !bits.bits(1, extra)) return bad(damaged);
            --eobRun_;
        }
        return true;
    }

    Bytes b_;
    size_t size_;
    std::string why_;
    bool frame_ = false, progressive_ = false;
    int width_ = 0, height_ = 0, maxH_ = 1, maxV_ = 1, mcusX_ = 0, mcusY_ = 0;
    std::vector<Component> components_;
    // First index 0 for DC and 1 for AC tables, second the table id.
    Huffman tables_[2][4];
    bool quant_[4] = {};
    // The restart interval counts MCUs, and 0 means no restart markers.
    int restartInterval_ = 0, scans_ = 0;
    int ss_ = 0, se_ = 0, ah_ = 0, al_ = 0;
    // Blocks still covered by the current run, carried from block to block and cleared at each
    // scan and restart.
    uint32_t eobRun_ = 0;
    std::vector<ScanPart> parts_;
};

}  // namespace

// Goes by the leading bytes alone, never by a file name. `why` may be null and is left untouched
// on success.
std::optional<PictureFacts> checkPicture(std::string_view bytes, std::string* why) {
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return checkPng(bytes, why);
    // Without the casts, a platform with signed char would compare -1 with 0xFF and never match.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8)
        return JpegCheck(bytes).run(why);
    return fail(why, "not a PNG or JPEG picture");
}

}  // namespace engine
