/*
 * Turns a fetched reply into a record that starts from the default networks. Failed outcomes
 * return those defaults with a reason in error; only an Ok reply has its fields copied over them.
 */
#include "ads/AdTypeData.h"

namespace {
void take(const nlohmann::json& j, const char* field, std::string& into) {
    auto it = j.find(field);
    // The type is tested first because get<std::string> throws on any other JSON type.
    if (it != j.end() && it->is_string()) into = it->get<std::string>();
}
}  // namespace

std::string AdTypeData::replyShape(const nlohmann::json& reply) {
    // An empty list gets its own reason; a list with entries falls through to the next test.
    if (reply.is_array() && reply.empty()) return "no ad type record";
    if (!reply.is_object()) return "ad type reply is not a JSON object";
    return "";
}

AdTypeData AdTypeData::fromReply(const engine::JsonReply& reply, std::string& error) {
    AdTypeData data;
    switch (reply.outcome) {
        case engine::JsonFetchOutcome::NoAnswer:
        case engine::JsonFetchOutcome::BadStatus:
            error = !reply.response.error.empty() ? reply.response.error
                                                  : "HTTP status " + std::to_string(reply.response.status);
            return data;
        case engine::JsonFetchOutcome::NotJson:
            error = "ad type reply is not JSON";
            return data;
        case engine::JsonFetchOutcome::WrongShape:
            error = reply.error;
            return data;
        // error is left as the caller passed it, so it should come in empty.
        case engine::JsonFetchOutcome::Ok:
            break;
    }
    take(reply.value, "banner_type", data.banner_type);
    take(reply.value, "inst_type", data.inst_type);
    take(reply.value, "videoad_type", data.videoad_type);
    take(reply.value, "nativead_type", data.nativead_type);
    take(reply.value, "dialogad_type", data.dialogad_type);
    return data;
}
