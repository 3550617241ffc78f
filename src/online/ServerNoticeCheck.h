#pragma once
// Runs the server-notice check once per run of the game, when the main scene first starts (a cold
// start); later reloads of the main scene (a reset, a restored save) do not ask again.
#include "engine/Component.h"

class ServerNoticeCheck : public engine::Component {
public:
    void start() override;
};
