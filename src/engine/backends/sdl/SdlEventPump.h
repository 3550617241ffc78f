#pragma once
// The window's events into the game: mouse and the first touch as the one pointer (in drawable
// pixels), Escape / B / N and friends as keys, typing into the focused InputField, the window being
// minimised or hidden as the pause hook, resizes, and closing.
#include <cstdint>
#include <functional>

#include "engine/Handle.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class InputField;
class SdlScreen;
class World;

class SdlEventPump {
public:
    // `onPause(true)` when the window is minimised or hidden, `onPause(false)` when it is back.
    SdlEventPump(SDL_Window* window, SdlScreen& screen, std::function<void(bool)> onPause);

    // Handles every queued event (call in the world's event phase, before the UI event system).
    void pump(World& world);
    void handle(const SDL_Event& event, World& world);

    bool closeRequested() const { return closeRequested_; }
    bool hidden() const { return hidden_; }
    // The app goes to the background (true) or comes back; calls the pause hook on a change only.
    // In a browser the page's visibility comes this way, at once, instead of as window events.
    void setHidden(bool hidden);

private:
    void pointerDown(World& world, float x, float y);
    void focus(InputField* field);
    void updateTextInput(World& world);

    SDL_Window* window_;
    SdlScreen& screen_;
    std::function<void(bool)> onPause_;
    bool closeRequested_ = false;
    bool hidden_ = false;
    bool textInput_ = false;
    // The Enter that ended typing: its release is part of the typing, not a key press of its own.
    bool swallowEnterUp_ = false;
    bool fingerDown_ = false;
    int64_t finger_ = 0;
    Handle<InputField> focused_;
};

}  // namespace engine
