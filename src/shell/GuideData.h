#pragma once
// The guide panel's titles, read once from the data asset "GuideConfig" (assets/GuideConfig.json:
// {"titleConfig": [{"guideName": 0, "guideTitle": "..."}]}).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class GuideType : int32_t { LEVEL_FOUR = 0 };

struct TitleConfig {
    GuideType guideName = GuideType::LEVEL_FOUR;
    std::string guideTitle;
};

struct GuideConfig {
    std::vector<TitleConfig> titleConfig;
    // Parses the asset's JSON; entries that are not objects with a number and a text are skipped.
    static GuideConfig fromJson(const std::string& text);
};

class GuideData {
public:
    // Filled from "GuideConfig" in list order on first use (the first title of a type wins).
    static const std::map<GuideType, std::string>& GetGuideData();
    static void Reset();  // the current world reads the asset again (each world has its own)

private:
    static std::map<GuideType, std::string>& map();
};
