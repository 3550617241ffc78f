#pragma once
// The SDK's ad records and outcomes. ADParam is filled from the JSON of an ad result message; the
// keys are the field names (misspellings included, they are the SDK's).
#include <cstdint>
#include <optional>
#include <string>

namespace Kel {

enum class ADResult : int32_t { NotReady = -1, Success = 0, Failed = 1 };
const char* adResultName(ADResult result);  // "NotReady", "Success", "Failed"

enum class ADRewardStatus : int32_t { NoReward = 0, Plaque = 1, Stage1 = 2, Stage2 = 3, Stage3 = 4 };

struct Error {
    std::string errMsg;
    std::string errCode;
    std::string err_code;
};

struct ADParam {
    std::string palatformName;
    std::string msg;
    std::string adName;
    std::string adType;
    std::string adSourceType;
    int32_t adResult = 0;
    int32_t code = 0;
    int32_t ecpm = 0;
    int32_t isPlayAgain = 0;
    int32_t rewardStatus = 0;
    std::string tradeId;
    std::string sid;
    std::string openType;
    int32_t status = 0;
    Error error;

    // Reads the record from a JSON object text; fields absent or of another type keep their
    // defaults. Absent (with `why`) when the text is not a JSON object.
    static std::optional<ADParam> fromJson(const std::string& text, std::string* why = nullptr);
};

}  // namespace Kel
