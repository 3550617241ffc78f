#pragma once
// The boot decision: the first launch of this version goes through the welcome scene "push",
// every later launch straight to "default".
#include <string>

#include "engine/Component.h"

class FirstSceneManager : public engine::Component {
public:
    static constexpr const char* INIT_BOOT_SAVE_KEY = "INIT_BOOT_SAVE_KEY";
    // The first-launch key of this version, e.g. "INIT_BOOT_SAVE_KEY1.4".
    static std::string bootKey();

    void start() override;
};
