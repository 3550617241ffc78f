#pragma once
// The nend network's full-screen interstitial; its full-board ad object is never created here.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

class NendInterstitialFull : public engine::Component {
public:
    void Show();
    engine::Handle<engine::Object> fullBoardAd;  // nothing creates it in this edition
};
