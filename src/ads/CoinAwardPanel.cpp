#include "ads/CoinAwardPanel.h"

#include <string>

int32_t CallBackAdAward::awardFor(DAVAVUD::ADNAME name) const {
    for (const auto& entry : backCoin)
        if (entry.key == name) return entry.award;
    return 0;
}

void CoinAwardPanel::Show(std::any data) {
    UIBase::Show(data);
    if (const auto* award = std::any_cast<int32_t>(&data)) {
        if (engine::Text* t = m_AwardText.get()) t->text = std::to_string(*award);
    }
}
