#pragma once
// The sound setting: "CONFIG_SAVE_KEYSOUND" = 1 is sound off (mute mode, music stopped); turned on
// again, the chosen music track plays again.
#include <string>

#include "engine/Component.h"

class ConfigManager : public engine::Component {
public:
    static constexpr const char* CONFIG_SAVE_KEY = "CONFIG_SAVE_KEY";
    enum class TYPE { SOUND = 0 };

    void start() override;
    bool GetConfigFlag(TYPE type);
    void ToggleConfigFlag(TYPE type);
    static std::string GetConfigSaveKey(TYPE type);

private:
    void OnConfigFlagChange(TYPE type);
};
