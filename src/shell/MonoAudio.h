#pragma once
// Plays its kind of publisher sound once when it starts.
#include "engine/Component.h"
#include "shell/AudioType.h"

class MonoAudio : public engine::Component {
public:
    void start() override;

    DAVAVUD::AudioType m_audioType = DAVAVUD::AudioType::CLICK_BTN;
};
