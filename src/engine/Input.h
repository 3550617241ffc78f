#pragma once
// Pointer and keys as the backend saw them this frame. The backend (or the script mode) feeds
// events between frames; endFrame() clears the this-frame flags.
#include <set>
#include <string>

#include "engine/Math.h"

namespace engine {

enum class Key {
    Escape,
    B,
    N,
    Enter,
    Backspace,
    Space,
    F1,
    // Keyboard play: moving the focus (BackTab is Shift+Tab) and the main actions' shortcuts.
    Tab,
    BackTab,
    Up,
    Down,
    Left,
    Right,
    F,
    W,
    P,
    H,
    V,
    M,
    Other
};

class Input {
public:
    // Feeding (backends, script mode, tests). Positions are screen pixels, origin top left.
    void pointerDown(Vec2 screen);
    void pointerMove(Vec2 screen);
    void pointerUp(Vec2 screen);
    void keyDown(Key key);
    void keyUp(Key key);

    // Reading (components).
    bool pointerHeld() const { return held_; }
    bool pointerPressedThisFrame() const { return pressedThisFrame_; }
    bool pointerReleasedThisFrame() const { return releasedThisFrame_; }
    Vec2 pointerPosition() const { return position_; }
    Vec2 pointerPressPosition() const { return pressPosition_; }
    bool keyReleasedThisFrame(Key key) const { return keysUp_.count(key) > 0; }
    bool keyHeld(Key key) const { return keysHeld_.count(key) > 0; }

    void endFrame();

private:
    bool held_ = false;
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    Vec2 position_;
    Vec2 pressPosition_;
    std::set<Key> keysUp_;
    std::set<Key> keysHeld_;
};

}  // namespace engine
