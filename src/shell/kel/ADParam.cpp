/*
 * Turns the JSON text of an SDK ad result into an ADParam. fromJson() rejects text that is not an
 * object, then reads each key through a helper that leaves the default in place when the value
 * does not fit.
 */
#include "shell/kel/ADParam.h"
#include "engine/CheckedCast.h"
#include "engine/Json.h"

#include <nlohmann/json.hpp>

namespace Kel {

const char* adResultName(ADResult result) {
    switch (result) {
        case ADResult::NotReady:
            return "NotReady";
        case ADResult::Success:
            return "Success";
        case ADResult::Failed:
            return "Failed";
    }
    // Reached by a value cast from an integer that matches no enumerator.
    return "NotReady";
}

namespace {
// Fields of another type than the record's keep their defaults, as the SDK's own mapper does.
void readText(const nlohmann::json& j, const char* key, std::string& into) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) into = it->get<std::string>();
}
void readInt(const nlohmann::json& j, const char* key, int32_t& into) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return;
    if (it->is_number_integer()) {
        // Read as 64 bits first so that 3000000000 is seen to exceed int32_t and dropped, leaving
        // the default, instead of being narrowed to a wrong number.
        auto v = it->get<int64_t>();
        if (v >= INT32_MIN && v <= INT32_MAX) into = static_cast<int32_t>(v);
    } else {
        if (auto v = engine::truncatedTo<int32_t>(it->get<double>())) into = *v;
    }
}
}  // namespace

std::optional<ADParam> ADParam::fromJson(const std::string& text, std::string* why) {
    nlohmann::json j = engine::parseJson(text);
    if (j.is_discarded() || !j.is_object()) {
        // A discarded value is not an object either; testing it separately only picks the more
        // exact reason.
        if (why) *why = j.is_discarded() ? "not JSON" : "not a JSON object";
        return std::nullopt;
    }
    ADParam p;
    readText(j, "palatformName", p.palatformName);
    readText(j, "msg", p.msg);
    readText(j, "adName", p.adName);
    readText(j, "adType", p.adType);
    readText(j, "adSourceType", p.adSourceType);
    // Kept as the raw number; ADManager::VideoCallBack() maps 0 to Success, 1 to Failed and the
    // rest to NotReady.
    readInt(j, "adResult", p.adResult);
    readInt(j, "code", p.code);
    readInt(j, "ecpm", p.ecpm);
    readInt(j, "isPlayAgain", p.isPlayAgain);
    readInt(j, "rewardStatus", p.rewardStatus);
    readText(j, "tradeId", p.tradeId);
    readText(j, "sid", p.sid);
    readText(j, "openType", p.openType);
    readInt(j, "status", p.status);
    // An error that is absent or not an object leaves the three texts empty. errCode and err_code
    // are distinct keys with their own fields.
    if (auto it = j.find("error"); it != j.end() && it->is_object()) {
        readText(*it, "errMsg", p.error.errMsg);
        readText(*it, "errCode", p.error.errCode);
        readText(*it, "err_code", p.error.err_code);
    }
    return p;
}

}  // namespace Kel
