#include "ads/AdTypeData.h"

#include <nlohmann/json.hpp>

namespace {
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
bool jsonShaped(const std::string& t) {
    return t.size() >= 2 && ((t.front() == '{' && t.back() == '}') || (t.front() == '[' && t.back() == ']'));
}
void take(const nlohmann::json& j, const char* field, std::string& into) {
    auto it = j.find(field);
    if (it != j.end() && it->is_string()) into = it->get<std::string>();
}
}  // namespace

AdTypeData AdTypeData::fromReply(bool requestOk, const std::string& body, std::string& error) {
    AdTypeData data;
    std::string text = trim(body);
    if (!requestOk) {
        error = error.empty() ? "ad type request failed" : error;
        return data;
    }
    if (!jsonShaped(text)) {
        error = "ad type reply is not JSON";
        return data;
    }
    if (text == "[]") {
        error = "no ad type record";
        return data;
    }
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        error = "ad type reply is not a JSON object";
        return data;
    }
    take(json, "banner_type", data.banner_type);
    take(json, "inst_type", data.inst_type);
    take(json, "videoad_type", data.videoad_type);
    take(json, "nativead_type", data.nativead_type);
    take(json, "dialogad_type", data.dialogad_type);
    return data;
}
