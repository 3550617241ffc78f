#pragma once
// The publisher's kinds of sound; each member's name is also its on/off preference key.
#include <cstdint>
#include <optional>
#include <string_view>

namespace DAVAVUD {

enum class AudioType : int32_t {
    BGM = 0,
    CLICK_BTN,
    SOTRE_BUY,
    STORE_SWITCH,
    GAME_RANDOM,
    GAME_MOVE,
    GAME_HIT,
    GAME_SKINS,
    GAME_PHOTO,
    GAME_WIN,
    GAME_LOSE,
    MONEY_COLLECT,
    PROGRESS_UP,
    GAME_SWITCH,
    GAME_SCORE,
    LEVEL_WIN,
    LEVEL_LOSE,
    GAME_DANCE,
};

const char* audioTypeName(AudioType type);

}  // namespace DAVAVUD
