/*
 * Maps each state to its enumerator's spelling through one switch, returning string literals, so
 * the caller never frees or copies them.
 */
#include "sim/AppState.h"

const char* stateName(STATE state) {
    switch (state) {
        case STATE::NONE:
            return "NONE";
        case STATE::NEW:
            return "NEW";
        case STATE::NEW_WAITING:
            return "NEW_WAITING";
        case STATE::START:
            return "START";
        case STATE::RESUME:
            return "RESUME";
        case STATE::NORMAL:
            return "NORMAL";
        case STATE::WAITING:
            return "WAITING";
        case STATE::CANT_UPDATE_WAITING:
            return "CANT_UPDATE_WAITING";
        case STATE::WATER_CHANGE:
            return "WATER_CHANGE";
        case STATE::WATER_CHANGE_END:
            return "WATER_CHANGE_END";
        case STATE::PICTURE:
            return "PICTURE";
        case STATE::POOL_LV_UP:
            return "POOL_LV_UP";
        case STATE::DIE:
            return "DIE";
        case STATE::RESET:
            return "RESET";
    }
    // Reached only by a number outside the enumeration, such as a cast 14. With no default label
    // in the switch, compilers can warn when a new state lacks its case.
    return "UNKNOWN";
}
