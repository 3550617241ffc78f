#pragma once
// Its object is shown exactly when the debug menu is switched on at its start.
#include "engine/Component.h"

class DebugActive : public engine::Component {
public:
    void start() override;
};
