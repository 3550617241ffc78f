#pragma once
// Which ad network serves each ad kind, as the developer's server answers it.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/JsonFetch.h"

struct AdTypeData {
    std::string banner_type = "admob";
    std::string inst_type = "admob";
    std::string videoad_type = "unityads";
    std::string nativead_type = "imobile";
    std::string dialogad_type = "imobile";

    // Why a parsed reply is not an ad-kind record ("" when it is one): the record is one object;
    // an empty list means the server has none.
    static std::string replyShape(const nlohmann::json& reply);
    // The record for a fetched reply: fields by name (non-text values and missing fields keep their
    // defaults). No answer, an error status, a body that is not JSON or not a record gives the
    // defaults; `error` then says why.
    static AdTypeData fromReply(const engine::JsonReply& reply, std::string& error);
};
