#pragma once
// A shell menu's widget switch: the booster widget shows only once the network time is known.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

class MenuPanel : public engine::Component {
public:
    void onEnable() override;

    engine::Handle<engine::Object> WingetBoosterVip;
};
