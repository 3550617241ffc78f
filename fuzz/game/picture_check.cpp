// A notice's picture: any bytes are refused with a reason or taken as a PNG or JPEG of a size the
// game allows, named after what the bytes start with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/PictureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto facts = engine::checkPicture(bytes, &why);
    if (!facts) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (facts->width <= 0 || facts->height <= 0 || facts->width > engine::kMaxPictureSide ||
        facts->height > engine::kMaxPictureSide ||
        int64_t{facts->width} * facts->height > engine::kMaxPicturePixels)
        std::abort();
    const bool png = size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0;
    if (std::strcmp(facts->format, png ? "PNG" : "JPEG") != 0) std::abort();
    return 0;
}
