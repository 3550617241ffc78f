#pragma once
// The main screen's debug button: shown only when the debug menu is switched on, it opens the
// debug panel.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

class HomePanel : public engine::Component {
public:
    void start() override;

    engine::Handle<engine::Button> b_Debug;
};
