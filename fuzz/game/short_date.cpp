// The short date text "2024/01/05" kept in the store and sent by the time sources: any text is a day
// or nothing, and a day read back from its own text is the same day.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/WTToolTimeManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto day = WTToolTimeManager::parseShortDate(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!day) return 0;
    auto back = WTToolTimeManager::parseShortDate(WTToolTimeManager::shortDateText(*day));
    if (!back || *back != *day) std::abort();
    return 0;
}
