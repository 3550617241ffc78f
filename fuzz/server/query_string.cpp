// Query decoding: any bytes parse or fail cleanly, and a decoded value never grows past its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/QueryString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto query = server::QueryString::parse(text, error);
    if (!query && error.empty()) std::abort();  // a refusal always says why
    if (query) {
        for (const char* key : {"appid", "osname", "version", "name", "code"}) {
            auto value = query->get(key);
            if (value && value->size() > size) std::abort();
        }
    }
    auto decoded = server::QueryString::decode(text);
    if (decoded && decoded->size() > size) std::abort();
    return 0;
}
