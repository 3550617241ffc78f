// The server's notice list: any reply is refused with a reason or read as a list, and every id of a
// list that was taken is short enough to become a preference key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Json.h"
#include "online/ArrivalCheck.h"
#include "online/ServerNoticeData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json reply = engine::parseJson(std::string(reinterpret_cast<const char*>(data), size));
    if (!noticeListShape(reply).empty()) return 0;
    for (const auto& notice : noticeListFrom(reply))
        if (notice.id && !online::isShortNoticeId(*notice.id)) std::abort();
    return 0;
}
