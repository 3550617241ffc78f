#pragma once
// A guide step: a title over the screen with everything but the guided rectangle darkened.
#include "engine/Handle.h"
#include "engine/ui/UI.h"
#include "shell/GuideData.h"
#include "shell/UIBase.h"

class GuidePanel : public DAVAVUD::UIBase {
public:
    // data holds a GuideType.
    void Show(std::any data = {}) override;
    void Hide() override;
    void BgClick() override {}

    engine::Handle<engine::Text> titleText;
    engine::Handle<engine::UIRect> Guide;
    engine::Handle<engine::UIRect> GuideContent;
};
