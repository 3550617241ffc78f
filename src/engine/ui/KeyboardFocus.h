#pragma once
// Keyboard play: a focus that Tab / Shift+Tab (reading order) and the arrow keys (the nearest
// control that way) move over every control a tap could reach right now, shown as a ring once the
// keyboard is used and hidden by the next tap; Enter or Space presses it. Where a panel covers the
// screen only its controls can be reached, as with taps; when the focused control goes (its panel
// closed, another opened over it) the focus moves to the first control left. Shortcut keys press a
// named control when it can be reached.
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

class World;
class Object;

struct KeyboardShortcut {
    Key key;
    std::vector<std::string> controls;  // object names, the first one a tap could reach is pressed
};

struct KeyboardFocus {
    Handle<Object> focused;  // a Button or an InputField
    bool visible = false;    // the ring is shown (the keyboard was used since the last tap)
    std::vector<KeyboardShortcut> shortcuts;
};

namespace ui {

// Every control a tap could reach now (buttons, fields) that shows something and does something
// when pressed, in reading order: rows top to bottom, then left to right.
std::vector<Object*> focusTargets(const World& world);
// Whether a tap at the control's centre would reach it.
bool reachable(const World& world, const Object& control);
// The focused control while its ring is shown, else null.
Object* shownFocus(World& world);

// Installs the keyboard's hook on the world (after the pointer's event system).
void installKeyboardFocus(World& world, std::vector<KeyboardShortcut> shortcuts);

}  // namespace ui
}  // namespace engine
