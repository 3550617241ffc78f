#pragma once
// Fetches the publisher's game configuration and takes the automatic interstitial's interval
// from its value "jg".
#include <optional>
#include <string>

#include "engine/Component.h"

class GetWebManager : public engine::Component {
public:
    static GetWebManager* Instance();
    void awake() override;
    void start() override;
    void OnConfig(bool result);

    bool IsResult = false;
};

// A whole 32-bit decimal number, or absent ("", "abc", "12x", out of range).
std::optional<int32_t> parseInt32(const std::string& text);
