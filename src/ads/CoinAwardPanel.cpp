/*
 * Fills the label only when data holds exactly an int32_t; otherwise the text stays as it was.
 */
#include "ads/CoinAwardPanel.h"

#include <cstdint>
#include <string>

void CoinAwardPanel::Show(std::any data) {
    UIBase::Show(data);
    if (const auto* award = std::any_cast<int32_t>(&data)) {
        if (engine::Text* t = m_AwardText.get()) t->text = std::to_string(*award);
    }
}
