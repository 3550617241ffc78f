#pragma once
// Marks the root object of a panel the player clicks in (dialog, menu, naming panel...). The
// script mode's `panel-click` and `input` act on the topmost open one, and `dump` lists them.
#include <string>

#include "engine/Component.h"

namespace engine {

class PanelMarker : public Component {
public:
    PanelMarker() = default;
    explicit PanelMarker(std::string name) : panelName(std::move(name)) {}
    std::string panelName;
};

}  // namespace engine
