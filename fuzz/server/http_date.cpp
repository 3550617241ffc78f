// HTTP dates as the server writes and reads them: any text parses or fails without undefined
// behaviour (the sanitizers watch the arithmetic, also where a parsed moment meets the system clock in
// format()), and a parsed moment formats to a text that parses back to the same moment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/HttpDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto when = base::HttpDate::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!when) return 0;
    auto text = base::HttpDate::format(*when);
    auto back = base::HttpDate::parse(text);
    if (!back || *back != *when) std::abort();
    return 0;
}
