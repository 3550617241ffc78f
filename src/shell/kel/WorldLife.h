#pragma once
// A token that lives as long as one World (an empty marker object of its own, created on first use
// and kept across loads). Process-wide state of the SDK layer (the managers' quitting flag, the
// bridge's set-up, the cached preferences) belongs to one run of the game; tests run many worlds in
// one process, often at the same address, so "is this still the world I saw" is asked through
// this token rather than by comparing pointers.
#include <memory>

namespace engine {
class World;
}

namespace Kel::Extend {

class WorldLife {
public:
    // The token of `world`, created on first use; it expires when the world is destroyed.
    static std::weak_ptr<int> of(engine::World& world);
    // True when `token` was taken from `world` and that world still exists.
    static bool same(const std::weak_ptr<int>& token, engine::World& world);
};

}  // namespace Kel::Extend
