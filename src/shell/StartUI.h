#pragma once
// At its start: the loading screen's analytics event, then the publisher shell.
#include "engine/Component.h"

class StartUI : public engine::Component {
public:
    void start() override;
};
