#include "ads/AutoPlaquePanel.h"

#include "shell/AdManager.h"
#include "shell/CallActivity.h"

void AutoPlaquePanel::Show(std::any data) {
    isReturn = !DAVAVUD::CallActivity::GetOppoAd();
    UIBase::Show(data);
    DAVAVUD::AdManager::Instance().OpenAd(DAVAVUD::ADNAME::level_win);
}

void AutoPlaquePanel::BgClick() {
    // isReturn is only set while the panel stays hidden, so this is the common hide step.
    UIBase::Hide();
}
