#pragma once
// Editor preview of the panel on the same object.
#include "engine/Component.h"

class EditorSetPanel : public engine::Component {
public:
    void Show();
    void Hide();
};
