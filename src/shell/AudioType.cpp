/*
 * Maps each sound kind to a fixed string. AudioSave uses the string as a preference key, so
 * altering one, even to correct its spelling, leaves the player's stored flag behind under the old
 * key and the kind reads as on again. AudioManager also puts it in its error text.
 */
#include "shell/AudioType.h"

namespace DAVAVUD {

const char* audioTypeName(AudioType type) {
    switch (type) {
        case AudioType::BGM:
            return "BGM";
        case AudioType::CLICK_BTN:
            return "CLICK_BTN";
        case AudioType::SOTRE_BUY:
            return "SOTRE_BUY";
        case AudioType::STORE_SWITCH:
            return "STORE_SWITCH";
        case AudioType::GAME_RANDOM:
            return "GAME_RANDOM";
        case AudioType::GAME_MOVE:
            return "GAME_MOVE";
        case AudioType::GAME_HIT:
            return "GAME_HIT";
        case AudioType::GAME_SKINS:
            return "GAME_SKINS";
        case AudioType::GAME_PHOTO:
            return "GAME_PHOTO";
        case AudioType::GAME_WIN:
            return "GAME_WIN";
        case AudioType::GAME_LOSE:
            return "GAME_LOSE";
        case AudioType::MONEY_COLLECT:
            return "MONEY_COLLECT";
        case AudioType::PROGRESS_UP:
            return "PROGRESS_UP";
        case AudioType::GAME_SWITCH:
            return "GAME_SWITCH";
        case AudioType::GAME_SCORE:
            return "GAME_SCORE";
        case AudioType::LEVEL_WIN:
            return "LEVEL_WIN";
        case AudioType::LEVEL_LOSE:
            return "LEVEL_LOSE";
        case AudioType::GAME_DANCE:
            return "GAME_DANCE";
    }
    // Reached only by a value outside the listed kinds, such as a bad cast from an integer; a new
    // kind needs its own case, or it would get this empty key.
    return "";
}

}  // namespace DAVAVUD
