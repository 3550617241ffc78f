#pragma once
// Fills the label of its object (and its 3D text) from the publisher text table once, at start.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

class MonoLanguage : public engine::Component {
public:
    MonoLanguage() = default;
    explicit MonoLanguage(std::string k) : key(std::move(k)) {}

    void start() override;

    std::string key;
    bool isAdCoin = false;

private:
    engine::Handle<engine::Text> text;
    engine::Handle<engine::TextMesh> textMesh;
};
