// Normalising what a player typed: anything accepted is a canonical code, and showing it then typing
// it back gives the same code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/TransferCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view typed(reinterpret_cast<const char*>(data), size);
    auto code = server::TransferCode::normalize(typed);
    if (!code) return 0;
    if (code->size() != server::TransferCode::LENGTH) std::abort();
    for (char c : *code)
        if (server::TransferCode::ALPHABET.find(c) == std::string_view::npos) std::abort();
    auto again = server::TransferCode::normalize(server::TransferCode::display(*code));
    if (!again || *again != *code) std::abort();
    return 0;
}
