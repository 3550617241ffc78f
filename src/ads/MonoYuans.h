#pragma once
// Opens the native-ad slot at its object's start, closes it when its object goes.
#include "ads/YuansHTPanel.h"
#include "engine/Component.h"

class MonoYuans : public engine::Component {
public:
    void start() override;
    void onDestroy() override;
    YUANSTYPE type = YUANSTYPE::DOWN;
};
