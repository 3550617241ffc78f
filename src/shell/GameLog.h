#pragma once
// Highlighted debug lines, written only when the Android side enables logging (always in the editor).
#include <string>

class GameLog {
public:
    static bool LogEnable();
    static void Log(const std::string& msg);
};
