// The "Date" header of a time source's answer: any text is a moment or nothing, without undefined
// behaviour where the parsed fields become an instant.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "online/WTToolTimeManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)WTToolTimeManager::parseHttpDate(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
