#pragma once
// Which ad network serves each ad kind, as the developer's server answers it.
#include <string>

struct AdTypeData {
    std::string banner_type = "admob";
    std::string inst_type = "admob";
    std::string videoad_type = "unityads";
    std::string nativead_type = "imobile";
    std::string dialogad_type = "imobile";

    // The record for a reply: fields by name (non-text values and missing fields keep their
    // defaults). A transport error, a body that is not a JSON object or list, or "[]" gives the
    // defaults; `error` then says why.
    static AdTypeData fromReply(bool requestOk, const std::string& body, std::string& error);
};
