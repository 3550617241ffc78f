/*
 * Switches the banner view's object on or off; an empty handle changes nothing.
 */
#include "ads/AdmobBanner.h"

#include "engine/World.h"

void AdmobBanner::Show() {
    if (engine::Object* view = bannerView.get()) view->setActive(true);
}

void AdmobBanner::Hide() {
    if (engine::Object* view = bannerView.get()) view->setActive(false);
}
