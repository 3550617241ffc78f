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

// The list in a reply body that passed the JSON shape test. A body that does not parse, or is not an
// array, gives an empty list and sets `error`.
std::vector<serverNoticeData> parseServerNoticeList(const std::string& body, std::string& error);
