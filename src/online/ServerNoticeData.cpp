#include "online/ServerNoticeData.h"

#include "online/ArrivalCheck.h"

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

std::string noticeListShape(const nlohmann::json& reply) {
    if (reply.is_discarded()) return "the notice list is not valid JSON";
    // The list is an array of notices; a single object (or anything else) is not a list.
    if (!reply.is_array()) return "the notice list is not a JSON array";
    // Each id becomes part of a preference key: a list that carries a huge one is not trusted.
    for (const auto& item : reply) {
        auto id = serverNoticeData::fromJson(item).id;
        if (id && !online::isShortNoticeId(*id))
            return "a notice id is longer than " + std::to_string(online::kMaxNoticeIdBytes) + " bytes";
    }
    return "";
}

std::vector<serverNoticeData> noticeListFrom(const nlohmann::json& list) {
    std::vector<serverNoticeData> notices;
    if (!list.is_array()) return notices;
    notices.reserve(list.size());
    for (const auto& item : list) notices.push_back(serverNoticeData::fromJson(item));
    return notices;
}
