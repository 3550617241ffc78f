#pragma once
// The text fields of the topmost open panel as a web page lays its own HTML fields over them: a
// phone opens its on-screen keyboard, runs its input methods (Japanese, Chinese, Korean) and pastes
// only into a real text field, never into a canvas. The page asks where the fields are after each
// frame and hands back what the player typed; the game's field keeps its own rules (the character
// limit, a code losing its line breaks) and its panel shows the text as if typed into the game.
// No SDL and no browser here: the browser build calls these from its page bridge, tests directly.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class InputField;
class World;
}  // namespace engine

namespace page_fields {

// The fields of the topmost open panel (none when no panel is open or it has none):
//   {"panel": the panel object's id (0: none), "kind": its panel name,
//    "fields": [{"x","y","w","h": the field's box in screen pixels, "font": the size of its text in
//                screen pixels, "text": what it holds, "hint": what the game shows in it while it is
//                empty (a suggestion, a hint), "color"/"hintColor": "#rrggbb", "limit": characters
//                (0: none), "focused": typing goes into it}]}
nlohmann::json describe(engine::World& world);

// Field `index` of panel `panel`, while that panel is still the topmost one; null otherwise (the
// page's field belongs to a panel that has gone).
engine::InputField* field(engine::World& world, uint64_t panel, int index);

// The player typed: the field takes the page field's whole text as typing would (value-changed
// listeners run) and answers the text it holds then, which differs when its rules changed it;
// nullopt when the field has gone.
std::optional<std::string> typed(engine::World& world, uint64_t panel, int index, const std::string& text);
// The page's field took (true) or lost the keyboard.
void focused(engine::World& world, uint64_t panel, int index, bool on);
// Enter in the page's field: the typing ends and the panel's "ok" is pressed, as the game's own OK
// button would be. Answers whether the field wants the keyboard still (the panel refused the text
// and stays, with the field focused again).
bool entered(engine::World& world, uint64_t panel, int index);

}  // namespace page_fields
