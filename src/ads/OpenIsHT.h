#pragma once
// Opens the promotion slot over its own rectangle 1.5 s after it becomes enabled; closes it when
// disabled (dropping an open that has not fired yet).
#include "engine/Component.h"

class OpenIsHT : public engine::Component {
public:
    static constexpr float kOpenDelay = 1.5f;
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine openLater();
};
