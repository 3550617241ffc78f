/*
 * Reads the switch only in start; a later change leaves the object as it is.
 */
#include "shell/DebugActive.h"

#include "engine/Object.h"
#include "shell/CallActivity.h"

void DebugActive::start() {
    object().setActive(DAVAVUD::CallActivity::DebugMenu());
}
