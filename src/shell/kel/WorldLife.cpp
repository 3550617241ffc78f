#include "shell/kel/WorldLife.h"

#include <map>

#include "engine/World.h"

namespace Kel::Extend {

namespace {
std::map<engine::World*, std::weak_ptr<int>>& tokens() {
    static std::map<engine::World*, std::weak_ptr<int>> map;
    return map;
}
}  // namespace

std::weak_ptr<int> WorldLife::of(engine::World& world) {
    auto& map = tokens();
    std::erase_if(map, [](const auto& entry) { return entry.second.expired(); });
    auto it = map.find(&world);
    if (it != map.end()) return it->second;
    // The world owns its event hooks, so a token held by one dies with the world.
    auto token = std::make_shared<int>(0);
    world.eventHooks.push_back([token](engine::World&) {});
    map[&world] = token;
    return token;
}

bool WorldLife::same(const std::weak_ptr<int>& token, engine::World& world) {
    if (token.expired()) return false;
    auto current = of(world);
    return !current.owner_before(token) && !token.owner_before(current);
}

}  // namespace Kel::Extend
