#pragma once
// Whether picture bytes from outside (a server notice's picture) hold a whole picture. A download
// can be cut short or damaged on the way (or by whoever answers in the server's place) and still come
// with status 200 and the right header; a decoder shown such bytes often draws what it got and fills
// the rest with grey. The check goes through the whole picture the way a decoder does, without keeping
// the pixels, so the game shows a picture only when every byte of it decoded.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct PictureFacts {
    const char* format = "";  // "PNG" or "JPEG"
    int width = 0, height = 0;
};

// The largest picture taken: no side above kMaxPictureSide pixels and at most kMaxPicturePixels in
// all (a texture any renderer can hold, and a bound on what the check itself keeps for a
// progressive JPEG).
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{64} << 20;

// The picture in `bytes` when it is one of the kinds the game shows and decodes completely:
// - PNG: the signature, IHDR first with a valid size and pixel format, every chunk whole with its
//   CRC, PLTE where the format needs one, the IDAT chunks together, their zlib stream (with its
//   checksum) inflating to exactly the rows IHDR promises (interlaced or not), each row with one of
//   the five filters, no unknown critical chunk, and IEND. Bytes after IEND are ignored.
// - JPEG: baseline, extended or progressive, Huffman coded, 8 bits per sample: every segment whole,
//   the tables a scan uses defined, every scan's compressed data decoded block by block with its
//   restart markers in order and no byte left over, every component covered, and the end marker.
// Anything else (cut short, damaged, another format, arithmetic coding, too big) answers nullopt
// and says why in `why`.
std::optional<PictureFacts> checkPicture(std::string_view bytes, std::string* why = nullptr);

}  // namespace engine
