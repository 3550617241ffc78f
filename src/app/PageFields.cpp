/*
 * Describes the input fields of the last panel in drawing order as JSON and writes typed text,
 * focus and Enter back into them. A field is addressed by its panel's id and its position in the
 * list from fieldsOf(), which describe() and field() both use, so an index from a description
 * holds while that panel stays on top and its list is unchanged. No state is kept between calls:
 * panel and fields are looked up afresh each time.
 */
#include "app/PageFields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"

namespace page_fields {

namespace {

// The topmost open panel: the last one in drawing order.
engine::Object* topmostPanel(const engine::World& world) {
    engine::Object* top = nullptr;
    for (auto* o : engine::ui::drawOrder(world))
        if (o->getComponent<engine::PanelMarker>()) top = o;
    return top;
}

// Disabled fields are left out before positions are counted, so disabling one moves the later ones
// down by one. The UIRect check lets describe() use rect() without testing for null.
std::vector<engine::InputField*> fieldsOf(const engine::Object& panel) {
    std::vector<engine::InputField*> out;
    for (auto* f : panel.getComponentsInChildren<engine::InputField>())
        if (f->enabled() && f->object().getComponent<engine::UIRect>()) out.push_back(f);
    return out;
}

// Clamping keeps each channel to two hex digits, so '#', six digits and the terminator exactly
// fill the 8 bytes. Alpha is dropped. The fallback hint colour 0.55, 0.5, 0.46 gives 140, 128,
// 117, that is "#8c8075".
std::string hex(engine::Color c) {
    auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b));
    return text;
}

// The labels drawn inside a field: the one named "Text" shows what is typed; while the field is
// empty the others (a hint) or that one (a suggestion) show what the game offers instead.
struct Labels {
    const engine::Text* typed = nullptr;
    const engine::Text* shownWhileEmpty = nullptr;
};

// Takes the first label named "Text" and the first with any text, which may be the same one.
// Without a "Text" label the non-empty one serves as both, and both stay null when neither kind
// exists.
Labels labelsOf(const engine::InputField& field) {
    Labels labels;
    for (auto* t : field.object().getComponentsInChildren<engine::Text>()) {
        if (!labels.typed && t->object().name() == "Text") labels.typed = t;
        if (!labels.shownWhileEmpty && !t->text.empty()) labels.shownWhileEmpty = t;
    }
    if (!labels.typed) labels.typed = labels.shownWhileEmpty;
    return labels;
}

}  // namespace

nlohmann::json describe(engine::World& world) {
    nlohmann::json out{{"panel", 0}, {"kind", ""}, {"fields", nlohmann::json::array()}};
    engine::Object* panel = topmostPanel(world);
    if (!panel) return out;
    std::vector<engine::InputField*> fields = fieldsOf(*panel);
    if (fields.empty()) return out;
    // Set only once a field is found, so a panel without fields reads the same as no panel: id 0
    // and an empty kind.
    out["panel"] = panel->id();
    out["kind"] = panel->getComponent<engine::PanelMarker>()->panelName;
    const engine::ui::Viewport game = engine::ui::viewport(world);
    const engine::ui::Viewport overlay = engine::ui::overlayViewport(world);
    for (engine::InputField* f : fields) {
        // The viewport is chosen for each field. The corner goes through toScreen(), while sizes
        // are only multiplied by the scale: a font size of 28 at scale 2 gives 56.
        const engine::ui::Viewport& view = engine::ui::inNativeOverlay(f->object()) ? overlay : game;
        engine::Rect r = f->object().getComponent<engine::UIRect>()->rect();
        engine::Vec2 topLeft = view.toScreen({r.x, r.y});
        Labels labels = labelsOf(*f);
        const float fontUnits = labels.typed ? labels.typed->fontSize : 28;
        std::string hint;
        if (f->text().empty()) {
            hint = labels.shownWhileEmpty ? labels.shownWhileEmpty->text : f->placeholder;
        }
        out["fields"].push_back(
            {{"x", topLeft.x},
             {"y", topLeft.y},
             {"w", r.w * view.scale},
             {"h", r.h * view.scale},
             {"font", fontUnits * view.scale},
             {"text", f->text()},
             {"hint", hint},
             {"color", hex(labels.typed ? labels.typed->color : engine::Text{}.color)},
             {"hintColor", hex(labels.shownWhileEmpty ? labels.shownWhileEmpty->color
                                                      : engine::Color{0.55f, 0.5f, 0.46f, 1})},
             {"limit", f->characterLimit},
             {"focused", f->focused}});
    }
    return out;
}

engine::InputField* field(engine::World& world, uint64_t panel, int index) {
    engine::Object* top = topmostPanel(world);
    // A negative index has to be turned away here, before the cast to size_t would make it huge.
    if (!top || top->id() != panel || index < 0) return nullptr;
    std::vector<engine::InputField*> fields = fieldsOf(*top);
    return static_cast<size_t>(index) < fields.size() ? fields[static_cast<size_t>(index)] : nullptr;
}

std::optional<std::string> typed(engine::World& world, uint64_t panel, int index, const std::string& text) {
    engine::InputField* f = field(world, panel, index);
    if (!f) return std::nullopt;
    f->focused = true;
    f->setText(text);
    return f->text();
}

void focused(engine::World& world, uint64_t panel, int index, bool on) {
    if (engine::InputField* f = field(world, panel, index)) f->focused = on;
}

bool entered(engine::World& world, uint64_t panel, int index) {
    engine::InputField* f = field(world, panel, index);
    if (!f) return false;
    // Cleared before the click, so a true value at the end means that something during the click
    // focused the field again. Without a usable "ok" button, Enter only ends the typing and the
    // answer is false.
    f->focused = false;
    engine::Object* top = topmostPanel(world);
    engine::Object* ok = top ? top->findDescendant("ok") : nullptr;
    engine::Button* button = ok ? ok->getComponent<engine::Button>() : nullptr;
    if (button && button->enabled() && button->interactable && ok->activeInHierarchy()) button->click();
    return f->focused;
}

}  // namespace page_fields
