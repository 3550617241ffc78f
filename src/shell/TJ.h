#pragma once
// The game's vocabulary of publisher analytics events, sent through Kel::TjManager. The game has
// no levels: level events report level 0.
#include <cstdint>
#include <string>

class TJ {
public:
    static int32_t Level() { return 0; }
    static int32_t worldNum() { return 0; }

    static void App_loading_show();
    static void App_home_show();
    static void Ad_video_ready(const std::string& name);
    static void Unlock_Shop(int32_t level);
    static void StartLevel();
    static void FinishLevel();
    static void FailLevel();
    static void App_loading_finish() {}
};
