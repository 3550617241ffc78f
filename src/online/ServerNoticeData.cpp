#include "online/ServerNoticeData.h"

namespace {

std::optional<std::string> stringField(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

serverNoticeData serverNoticeData::fromJson(const nlohmann::json& object) {
    serverNoticeData d;
    if (!object.is_object()) return d;
    d.id = stringField(object, "id");
    d.text = stringField(object, "text");
    d.link_url = stringField(object, "link_url");
    d.image_url = stringField(object, "image_url");
    return d;
}

std::vector<serverNoticeData> parseServerNoticeList(const std::string& body, std::string& error) {
    nlohmann::json j = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        error = "the notice list is not valid JSON";
        return {};
    }
    // The list is an array of notices; a single object (or anything else) is not a list.
    if (!j.is_array()) {
        error = "the notice list is not a JSON array";
        return {};
    }
    std::vector<serverNoticeData> list;
    list.reserve(j.size());
    for (const auto& item : j) list.push_back(serverNoticeData::fromJson(item));
    return list;
}
