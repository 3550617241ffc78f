// The restore reply of a save transfer: any body is a save the game can store and show, or a reason
// why not. A save taken passes the arrival checks again on its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/BinaryDate.h"
#include "engine/Clock.h"
#include "engine/Json.h"
#include "online/ArrivalCheck.h"
#include "online/DataTransferManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::ManualClock clock = [] {
        engine::ManualClock c(*engine::parseIso8601("2024-06-01T00:00:00Z"));
        c.setFixedOffset(9 * 3600);
        return c;
    }();
    std::string why;
    nlohmann::json reply = engine::parseJson(std::string(reinterpret_cast<const char*>(data), size));
    auto save = DataTransferManager::readRestoreReply(reply, clock, why);
    if (!save) return 0;
    auto binary = engine::parseBinaryDateText(save->date_text);
    if (!binary || online::adoptionMomentProblem(clock, *binary) || online::petNameProblem(save->name))
        std::abort();
    return 0;
}
