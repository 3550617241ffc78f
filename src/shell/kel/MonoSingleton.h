#pragma once
// The SDK layer's manager base, on the world's singleton index. Instance() answers the one manager of its
// kind in the running world (engine::WorldScope): the scene's own if there is one, otherwise a new one on a
// scene object named after the class ("CoreManager", "ADManager", ...), kept across loads. The SDK addresses
// its answers to that object by name, so the name must stay the class name. Once a manager has been destroyed
// (the game is ending) Instance() answers null for the rest of that world's life.
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/TypeName.h"
#include "engine/World.h"

namespace Kel::Extend {

// Every manager sets itself up with init() once it holds its platform implementation.
template <class V>
class SingletonInterface {
public:
    virtual ~SingletonInterface() = default;
    virtual void init() = 0;
};

// T's class name without its namespace, e.g. "CoreManager" for Kel::CoreManager.
template <class T>
std::string shortClassName() {
    std::string name = engine::typeName(typeid(T));
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// T is the manager, V its platform base class. T provides `static std::unique_ptr<V> CreatePlatform()`
// (the Android implementation) and overrides init().
template <class T, class V>
class MonoSingleton : public engine::Component, public SingletonInterface<V> {
public:
    // True once a manager of this kind has been destroyed in the running world: Instance() then
    // answers null for the rest of that world's life.
    static bool applicationIsQuitting() {
        return engine::World::running(typeid(T), "applicationIsQuitting()")
            .template perWorld<Quitting>()
            .quitting;
    }

    static T* Instance() {
        engine::World* world = &engine::World::running(typeid(T), "Instance()");
        if (world->perWorld<Quitting>().quitting) return nullptr;
        if (T* held = world->singleton<T>()) return held;

        auto found = world->template findAll<T>(true);
        if (found.size() >= 2) engine::Log::error("More than 1!");
        if (!found.empty()) {
            world->registerSingleton<T>(*found.front());
            return found.front();
        }

        std::string name = shortClassName<T>();
        engine::Log::debug("Instance Name: " + name);
        engine::Object* object = world->findObject(name, true);
        if (!object) object = &world->createObject(name);
        T& created = object->template addComponent<T>();
        world->registerSingleton<T>(created);
        created.mTag = name.size() > 7 && name.ends_with("Manager") ? name.substr(0, name.size() - 7) : name;
        created.createPlatform();
        created.init();
        world->keepAcrossLoads(*object);
        return &created;
    }

    // The manager's short name ("Core", "AD", "Pay", "Tj", "Tool").
    std::string mTag;
    // The platform implementation every operation goes to.
    std::unique_ptr<V> mInterface;

    void onDestroy() override {
        engine::Log::debug(shortClassName<T>() + " destroyed: the SDK layer is shutting down");
        engine::World& w = world();
        T* held = w.singleton<T>();
        if (held == static_cast<T*>(this) || !held) {
            w.perWorld<Quitting>().quitting = true;
            w.unregisterSingleton<T>(*static_cast<T*>(this));
        }
    }

protected:
    void createPlatform() {
        engine::Log::debug("AssemblyCreate " + mTag);
        engine::Log::debug("AssemblyCreate platform=ANDROID");
        mInterface = T::CreatePlatform();
        mInterface->init();
    }
    // The implementation, made on demand for a manager that was placed in a scene rather than
    // created by Instance() (it never went through the creation steps).
    V& platform() {
        if (!mInterface) this->init();
        return *mInterface;
    }

private:
    // The world's quitting flag for this kind of manager.
    struct Quitting {
        bool quitting = false;
    };
};

}  // namespace Kel::Extend
