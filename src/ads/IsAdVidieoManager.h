#pragma once
// The remote switch "vlogo" that may hide the video icon; asked at start until it answers.
#include <string>

#include "engine/Component.h"

class IsAdVidieoManager : public engine::Component {
public:
    static IsAdVidieoManager* Instance();
    void awake() override;
    void start() override;

    // The rich-text coin sprite tag while the icon may show, else empty.
    std::string AdCoinText() const;

    bool isSwitch = true;

private:
    engine::Routine readSwitch();
};
