#pragma once
// A moment kept in the preference store as binary date text: stamp it with now, read it (stamping
// it first when absent or empty), and the seconds elapsed since it on the local wall clock.
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class World;
}

class SavedMoment {
public:
    static void stamp(engine::World& world, std::string_view key);
    static std::string readOrStamp(engine::World& world, std::string_view key);
    // Null, with an error line, when the stored text is not a binary date.
    static std::optional<double> elapsedSeconds(engine::World& world, std::string_view key);
};
