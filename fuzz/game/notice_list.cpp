// The server's notice list: any reply is a list of notices or an error, never both, and every id kept
// is short enough to become a preference key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/ArrivalCheck.h"
#include "online/ServerNoticeData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto list = parseServerNoticeList(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!error.empty() && !list.empty()) std::abort();
    for (const auto& notice : list)
        if (notice.id && !online::isShortNoticeId(*notice.id)) std::abort();
    return 0;
}
