// Binary date texts as a save or a transfer carries them: any text parses or fails, any number
// decodes, and one that is a valid date survives a round trip through its local reading, all without
// undefined behaviour in the tick arithmetic (the sanitizers watch it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/BinaryDate.h"
#include "engine/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the zone's offset (-14 h .. +14 h in quarter hours), the rest is the text.
    const int64_t offset = (static_cast<int64_t>(data[0] % 113) - 56) * 900;
    engine::ManualClock clock(engine::Instant{});
    clock.setFixedOffset(offset);
    auto binary =
        engine::parseBinaryDateText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!binary) return 0;
    const engine::Instant at = engine::decodeBinaryDate(*binary);
    if (!engine::isValidBinaryDate(clock, *binary)) return 0;
    (void)engine::toLocalWallClock(clock, at);
    const int64_t again = engine::toBinaryDate(at, offset);
    if (engine::decodeBinaryDate(again) != at) std::abort();
    return 0;
}
