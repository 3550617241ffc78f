#pragma once
// Keeps its object across scene loads.
#include "engine/Component.h"

class AsyncTask : public engine::Component {
public:
    void awake() override;
};
