#pragma once
// One notice of the developer's server, as its list carries it. Every field is a JSON string; an
// absent field (or one that is not a string) stays absent.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct serverNoticeData {
    std::optional<std::string> id;         // a notice without id is never shown
    std::optional<std::string> text;       // the body text
    std::optional<std::string> link_url;   // opened in the browser by OK
    std::optional<std::string> image_url;  // a picture shown with the text; "" means none

    static serverNoticeData fromJson(const nlohmann::json& object);
};

// Why a parsed reply is not a notice list ("" when it is one); a discarded value did not parse.
std::string noticeListShape(const nlohmann::json& reply);
// The notices of a reply that is a list.
std::vector<serverNoticeData> noticeListFrom(const nlohmann::json& list);
