/*
 * Shows a guide step by looking up its title and having the shared mask highlight two rectangles;
 * Hide takes the mask away.
 */
#include "shell/GuidePanel.h"

#include "shell/TutorialMask.h"

void GuidePanel::Show(std::any data) {
    UIBase::Show(data);
    // The pointer form of any_cast gives null for empty or differently typed data, so the old
    // title then stays.
    if (const auto* type = std::any_cast<GuideType>(&data)) {
        const auto& titles = GuideData::GetGuideData();
        auto it = titles.find(*type);
        if (engine::Text* t = titleText.get()) t->text = it == titles.end() ? std::string() : it->second;
    }
    if (TutorialMask* mask = TutorialMask::Instance()) mask->Highlight({Guide, GuideContent});
}

void GuidePanel::Hide() {
    UIBase::Hide();
    if (TutorialMask* mask = TutorialMask::Instance()) mask->HideMask();
}
