#pragma once
// Opens the native-ad slot at its object's start, closes it when its object goes.
#include "engine/Component.h"
#include "shell/YuansHTPanel.h"

class MonoYuans : public engine::Component {
public:
    void start() override;
    void onDestroy() override;
    YUANSTYPE type = YUANSTYPE::DOWN;
};
