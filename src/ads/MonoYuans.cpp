/*
 * Pairs each SetYuans(true) with a false for the same type; a missing panel is skipped.
 */
#include "ads/MonoYuans.h"

void MonoYuans::start() {
    if (YuansHTPanel* panel = YuansHTPanel::Instance()) panel->SetYuans(true, type);
}

void MonoYuans::onDestroy() {
    if (YuansHTPanel* panel = YuansHTPanel::Instance()) panel->SetYuans(false, type);
}
