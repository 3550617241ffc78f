#pragma once
// Pictures made by the real encoders (libpng, libjpeg) in the kinds a server may send, and libjpeg's
// own verdict on a JPEG: the tests of the picture check compare against what a decoder sees.
#include <string>

namespace test_pictures {

struct Png {
    int colorType = 6;  // PNG's colour types: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int depth = 8;
    bool interlaced = false;
};
// A w x h picture with a gradient and some noise, so that it compresses to real data.
std::string png(int width, int height, const Png& kind = {});

struct Jpeg {
    bool progressive = false;
    bool grey = false;
    int quality = 85;
    int hSampling = 2, vSampling = 2;  // of the first component (2, 2: 4:2:0; 1, 1: 4:4:4)
    int restartRows = 0;               // a restart marker every this many MCU rows
    bool optimized = false;            // Huffman tables fitted to the picture
};
std::string jpeg(int width, int height, const Jpeg& kind = {});

// What libjpeg makes of the bytes: true when it decodes every row without an error or a warning
// (a cut-off or damaged file gives "premature end of data", "corrupt data" and such warnings, and
// libjpeg then fills what is missing itself).
bool libjpegDecodesCleanly(const std::string& bytes);

}  // namespace test_pictures
