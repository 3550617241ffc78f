/*
 * Turns the JSON asset into a map of titles held per world. GetGuideData loads the text, fromJson
 * picks out the usable entries, and the map keeps them until Reset empties it. An empty map is
 * what triggers a read, so an asset that is missing or yields no entry is tried again on the next
 * call.
 */
#include "shell/GuideData.h"

#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"

GuideConfig GuideConfig::fromJson(const std::string& text) {
    GuideConfig config;
    nlohmann::json json = engine::parseJson(text);
    if (!json.is_object() || !json.contains("titleConfig") || !json["titleConfig"].is_array()) return config;
    for (const auto& entry : json["titleConfig"]) {
        if (!entry.is_object()) continue;
        auto name = entry.find("guideName");
        auto title = entry.find("guideTitle");
        // A guideName of 1.5 or "0" drops the entry, while an integer without an enumerator, such
        // as 7, is kept.
        if (name == entry.end() || !name->is_number_integer() || title == entry.end() || !title->is_string())
            continue;
        config.titleConfig.push_back(
            {static_cast<GuideType>(name->get<int32_t>()), title->get<std::string>()});
    }
    return config;
}

namespace {
struct Titles {
    std::map<GuideType, std::string> titles;
};
}  // namespace

std::map<GuideType, std::string>& GuideData::map() {
    // The running game's titles.
    return engine::World::running("GuideData's titles").perWorld<Titles>().titles;
}

void GuideData::Reset() {
    map().clear();
}

// The reference is to the live map, so a later Reset empties it for a caller still holding it.
const std::map<GuideType, std::string>& GuideData::GetGuideData() {
    auto& titles = map();
    if (titles.empty()) {
        std::optional<std::string> text =
            engine::World::running("GuideData::GetGuideData()").resources().loadText("GuideConfig");
        if (!text) {
            engine::Log::error("GuideConfig is missing from the resources");
            return titles;
        }
        for (const auto& entry : GuideConfig::fromJson(*text).titleConfig)
            titles.emplace(entry.guideName, entry.guideTitle);
    }
    return titles;
}
