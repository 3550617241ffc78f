/*
 * Links a component to the object and world that own it: routines and enable changes are forwarded
 * to the world, while text messages are dispatched here from the component's own handler table.
 * Most calls need an attached object.
 */
#include "engine/Component.h"

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

Component::~Component() {
    if (object_) object_->world().stopRoutinesOf(*this);
}

Transform& Component::transform() const {
    return object_->transform();
}
World& Component::world() const {
    return object_->world();
}
const std::string& Component::name() const {
    return object_->name();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // The flag changes before the world is told, so the world sees the new state.
    enabled_ = enabled;
    if (object_) object_->world().componentEnabledChanged(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    return world().startRoutine(*this, std::move(routine));
}
void Component::stopRoutine(RoutineHandle handle) {
    world().stopRoutine(handle);
}
void Component::stopAllRoutines() {
    world().stopRoutinesOf(*this);
}

bool Component::receiveMessage(std::string_view method, const std::string& text) {
    auto it = messages_.find(method);
    if (it == messages_.end()) return false;
    auto handler = it->second;  // the handler may replace itself
    handler(text);
    return true;
}

}  // namespace engine
