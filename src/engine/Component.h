#pragma once
// Base of every behaviour. The World calls the hooks; each says what exists when it runs.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Handle.h"
#include "engine/Routine.h"

namespace engine {

class Object;
class Transform;
class World;

class Component {
public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Creation hook: runs once, when the object is first active. Every object of the same scene
    // load or template copy exists (find them by type), but their creation hooks may not have run.
    virtual void awake() {}
    // Start hook: runs once before the first update, after every creation hook of its scene load.
    virtual void start() {}
    // Per-frame update, while the component is enabled and its object active.
    virtual void update() {}
    // After routines, once per frame: tweens, animation, particles.
    virtual void lateUpdate() {}
    // The application went to the background (true) or came back (false).
    virtual void onPause(bool /*paused*/) {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    // The component or its object is being destroyed (end of frame, scene unload, or world shutdown).
    virtual void onDestroy() {}

    Object& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;  // the object's name

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool started() const { return started_; }

    // Routines owned by this component: they stop when the object is destroyed or deactivated.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // A text message addressed to this object's `method` (how the SDK's answers arrive).
    using MessageHandler = std::function<void(const std::string& text)>;
    void onMessage(std::string method, MessageHandler handler) {
        messages_[std::move(method)] = std::move(handler);
    }
    bool receiveMessage(std::string_view method, const std::string& text);

    template <class T>
    Handle<T> handleAs() {
        return Handle<T>(dynamic_cast<T*>(this), life_);
    }
    LifeToken lifeToken() const { return life_; }

private:
    friend class World;
    friend class Object;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableHookRan_ = false;  // onEnable ran without a matching onDisable
    bool destroyed_ = false;
    uint64_t order_ = 0;  // creation order across the world
    std::map<std::string, MessageHandler, std::less<>> messages_;
    LifeToken life_ = std::make_shared<int>(0);
};

// A handle to a component, or to an interface a component implements (found by type like one).
template <class T>
Handle<T> handleOf(T* component) {
    if (!component) return Handle<T>();
    if constexpr (std::is_base_of_v<Component, T>) {
        return Handle<T>(component, component->lifeToken());
    } else {
        auto* owner = dynamic_cast<Component*>(component);
        return owner ? Handle<T>(component, owner->lifeToken()) : Handle<T>();
    }
}

}  // namespace engine
