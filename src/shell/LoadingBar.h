#pragma once
// The loading screen's progress bar: its fill image's width follows the value (0..1) over the track's width.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

class LoadingBar : public engine::Component {
public:
    float value() const { return value_; }
    void setValue(float value);

    engine::Handle<engine::UIRect> fill;
    float fullWidth = 400;

private:
    float value_ = 0;
};
