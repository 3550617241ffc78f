#pragma once
// Plays an interface picture's frames "<folder>/<n>" slowly in a loop (the farewell's twinkling sky).
#include <string>

#include "engine/Component.h"

class ImageFrames : public engine::Component {
public:
    void update() override;

    // Set up in the scene.
    std::string folder;
    int frames = 1;
    float fps = 1;

private:
    float time_ = 0;
    int shown_ = -1;
};
