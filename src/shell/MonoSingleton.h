#pragma once
// The publisher's singleton base for components, on the world's singleton index. Instance()
// answers the one T of the running world (engine::WorldScope): the one placed in a scene if there is
// one (kept across loads from then on), otherwise a new one on its own object, which alone gets its
// Init() call.
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/TypeName.h"
#include "engine/World.h"

namespace DAVAVUD {

// What a singleton kind does when Instance() creates it.
template <class T>
class MonoInterface {
public:
    virtual ~MonoInterface() = default;
    virtual void Init() = 0;
};

template <class T>
class MonoSingleton : public engine::Component {
public:
    // Never null. Asked outside every running world it is a fault (World::running).
    static T* Instance() {
        engine::World* world = &engine::World::running(typeid(T), "Instance()");
        if (T* held = world->singleton<T>()) return held;

        auto found = world->findAll<T>();
        if (found.size() >= 2) {
            engine::Log::error("不应该存在多个单例！");
            world->registerSingleton<T>(*found.front());
            return found.front();
        }
        if (found.size() == 1) {
            world->keepAcrossLoads(found.front()->object());
            world->registerSingleton<T>(*found.front());
            return found.front();
        }
        engine::Object& object = world->createObject("(singleton)" + engine::typeName(typeid(T)));
        world->keepAcrossLoads(object);
        T& created = object.addComponent<T>();
        world->registerSingleton<T>(created);
        // Kinds without a set-up step simply do not implement MonoInterface.
        if constexpr (std::is_base_of_v<MonoInterface<T>, T>) created.Init();
        return &created;
    }
};

}  // namespace DAVAVUD
