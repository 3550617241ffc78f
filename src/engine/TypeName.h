#pragma once
// A C++ type's full name as written in code ("DAVAVUD::AutoPlaqueManager"), for the objects named
// after their class and for messages that name a kind.
#include <string>
#include <typeinfo>

namespace engine {

std::string typeName(const std::type_info& type);

}  // namespace engine
