/*
 * Loads two boolean switches from a JSON resource once per world and reports them only in the
 * editor. The first Instance() call stores the object in the world and fills it; later calls
 * return it without reading the resource again.
 */
#include "shell/RYDebug.h"

#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"

namespace DAVAVUD {

namespace {
bool inEditor() {
    return engine::World::running("DAVAVUD::RYDebug (is this the editor?)").device().isEditor();
}
}  // namespace

namespace {
struct Held {
    std::unique_ptr<RYDebug> debug;
};
}  // namespace

RYDebug* RYDebug::Instance() {
    engine::World& world = engine::World::running("DAVAVUD::RYDebug::Instance()");
    std::unique_ptr<RYDebug>& instance_ = world.perWorld<Held>().debug;
    if (instance_) return instance_.get();
    // Stored before the resource is read, so the early returns below hand out an object with both
    // switches off, and later calls neither load nor log again.
    instance_ = std::make_unique<RYDebug>();
    std::optional<std::string> text = world.resources().loadText("RYDebug");
    if (!text) {
        if (inEditor()) engine::Log::error("RYDebug: the editor switches need the resource \"RYDebug\"");
        return instance_.get();
    }
    auto j = engine::parseJson(*text);
    if (!j.is_object()) {
        engine::Log::error("RYDebug: the resource \"RYDebug\" is not a JSON object");
        return instance_.get();
    }
    if (auto it = j.find("_IsPingce"); it != j.end() && it->is_boolean())
        instance_->_IsPingce = it->get<bool>();
    if (auto it = j.find("_IsMenu"); it != j.end() && it->is_boolean()) instance_->_IsMenu = it->get<bool>();
    return instance_.get();
}

// The field may be true outside the editor too; the gate is here.
bool RYDebug::IsPingce() const {
    return inEditor() && _IsPingce;
}
bool RYDebug::IsMenu() const {
    return inEditor() && _IsMenu;
}

}  // namespace DAVAVUD
