/*
 * Decides the widget's visibility each time the panel is enabled, not in between.
 */
#include "ui/MenuPanel.h"

#include "online/WTToolTimeManager.h"

void MenuPanel::onEnable() {
    if (engine::Object* widget = WingetBoosterVip.get())
        widget->setActive(WTToolTimeManager::hasDetectDateTime());
}
