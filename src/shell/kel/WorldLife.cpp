#include "shell/kel/WorldLife.h"

#include <map>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace Kel::Extend {

namespace {
std::map<engine::World*, engine::Handle<engine::Object>>& markers() {
    static std::map<engine::World*, engine::Handle<engine::Object>> map;
    return map;
}
}  // namespace

std::weak_ptr<int> WorldLife::of(engine::World& world) {
    auto& map = markers();
    std::erase_if(map, [](const auto& entry) { return !entry.second; });
    auto it = map.find(&world);
    if (it != map.end()) return it->second.life();
    // An empty object kept across loads: it goes only when the world does, and a new world (even
    // at the same address) never has it. Created on first use, before any manager of the world.
    engine::Object& marker = world.createObject("(KelWorldLife)");
    world.keepAcrossLoads(marker);
    map[&world] = marker.handle();
    return marker.handle().life();
}

bool WorldLife::same(const std::weak_ptr<int>& token, engine::World& world) {
    if (token.expired()) return false;
    auto current = of(world);
    return !current.owner_before(token) && !token.owner_before(current);
}

}  // namespace Kel::Extend
