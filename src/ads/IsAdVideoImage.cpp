/*
 * Mirrors the manager's switch onto its own object's active state, showing it when there is no
 * manager.
 */
#include "ads/IsAdVideoImage.h"

#include "ads/IsAdVidieoManager.h"
#include "engine/Object.h"

void IsAdVideoImage::update() {
    IsAdVidieoManager* manager = IsAdVidieoManager::Instance();
    bool show = manager ? manager->isSwitch : true;
    if (object().activeSelf() != show) object().setActive(show);
}
