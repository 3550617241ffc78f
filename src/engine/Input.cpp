/*
 * Keeps held state until the matching release and this-frame flags until endFrame(), so a press
 * and release within one frame both still show.
 */
#include "engine/Input.h"

namespace engine {

void Input::pointerDown(Vec2 screen) {
    held_ = true;
    pressedThisFrame_ = true;
    position_ = screen;
    pressPosition_ = screen;
}

void Input::pointerMove(Vec2 screen) {
    position_ = screen;
}

void Input::pointerUp(Vec2 screen) {
    held_ = false;
    releasedThisFrame_ = true;
    position_ = screen;
}

void Input::keyDown(Key key) {
    keysHeld_.insert(key);
}

void Input::keyUp(Key key) {
    keysHeld_.erase(key);
    // Recorded even when no keyDown() came before it.
    keysUp_.insert(key);
}

void Input::endFrame() {
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    keysUp_.clear();
}

}  // namespace engine
