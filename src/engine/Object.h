#pragma once
// A scene object: a name, an active flag, a transform in a parent/child tree, and components.
// Objects are owned by the World; keep an engine::Handle<Object> (object.handle()) across frames.
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class World;
class Object;
class Component;

namespace detail {
// Its address names a kind of component in the lookups by kind (Object, World).
template <class T>
inline constexpr char kKindTag = 0;
}  // namespace detail

// Position, rotation (Euler degrees; the game turns about z only) and scale relative to the parent.
class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}

    Object& object() const { return owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* root();

    Vec3 localPosition;
    Vec3 localEulerAngles;
    Vec3 localScale{1, 1, 1};

    // World-space values through the parent chain (2D affine in x/y; z adds up).
    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotationZ() const;  // world rotation about z, degrees
    void setRotationZ(float worldDegrees);
    Vec3 lossyScale() const;

    // Re-parents. With worldPositionStays the world placement is kept, otherwise the local values.
    void setParent(Transform* parent, bool worldPositionStays = false);
    Transform* find(std::string_view childName) const;  // direct child by name

    // Maps a point from this transform's local space to world space and back.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

private:
    friend class World;
    Object& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

class Object {
public:
    Object(World& world, std::string name, uint64_t id);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    World& world() const { return world_; }
    uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Activation runs the creation hook of components that never ran it, then enable hooks;
    // deactivation runs disable hooks and stops the routines of the subtree.
    void setActive(bool active);

    // True once destroy was requested (the object goes at the end of the frame).
    bool destroyPending() const { return destroyPending_; }
    bool keptAcrossLoads() const;
    int sceneHandle() const { return sceneHandle_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args);

    template <class T>
    T* getComponent() const {
        if (components_.size() > kKindBits) {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
            return nullptr;
        }
        uint64_t mask = kindMask<T>();
        return mask ? as<T>(components_[static_cast<size_t>(std::countr_zero(mask))].get()) : nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        forEachComponent<T>([&out](T* t) { out.push_back(t); });
        return out;
    }
    // Runs `fn(T*)` for each component that is a T, in order, without building a list.
    template <class T, class Fn>
    void forEachComponent(Fn&& fn) const {
        if (components_.size() > kKindBits) {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) fn(t);
            return;
        }
        for (uint64_t mask = kindMask<T>(); mask; mask &= mask - 1)
            fn(as<T>(components_[static_cast<size_t>(std::countr_zero(mask))].get()));
    }
    // This object first, then its descendants depth-first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Handle<Object> handle() const { return Handle<Object>(const_cast<Object*>(this), life_); }

    // Finds a descendant by name (depth-first), including inactive ones.
    Object* findDescendant(std::string_view name) const;

private:
    friend class World;
    friend class Component;
    Component& attach(std::unique_ptr<Component> component);

    // Which components are of a kind asked for, one bit per component: found by dynamic_cast the
    // first time a kind is asked for, then kept until a component comes or goes. Drawing a frame
    // asks each interface object for its rectangle, image, button and texts, and walks up through
    // its parents for groups and canvases, so answering from the bits saves most of its time.
    static constexpr size_t kKindBits = 64;  // more components than this: every lookup casts
    struct KindMask {
        const void* kind;
        uint64_t mask;
    };
    template <class T>
    uint64_t kindMask() const {
        const void* kind = &detail::kKindTag<T>;
        for (size_t i = 0; i < kinds_.size(); ++i) {
            if (kinds_[i].kind != kind) continue;
            // Kinds asked for often (every frame) move to the front.
            if (i > 0) std::swap(kinds_[i], kinds_[i - 1]);
            return kinds_[i > 0 ? i - 1 : 0].mask;
        }
        uint64_t mask = 0;
        for (size_t i = 0; i < components_.size(); ++i)
            if (dynamic_cast<T*>(components_[i].get())) mask |= uint64_t{1} << i;
        kinds_.push_back({kind, mask});
        return mask;
    }
    // A component known to be a T, as a T (an interface it implements needs the cast).
    template <class T>
    static T* as(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
    void componentsChanged() { kinds_.clear(); }

    World& world_;
    std::string name_;
    uint64_t id_;
    Transform transform_{*this};
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    int sceneHandle_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<KindMask> kinds_;
    LifeToken life_ = std::make_shared<int>(0);
};

}  // namespace engine

#include "engine/Component.h"

namespace engine {

template <class T, class... Args>
T& Object::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* child : transform_.children()) {
        if (auto* t = child->object().getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (auto* t : getComponents<T>()) out.push_back(t);
    for (auto* child : transform_.children()) {
        auto sub = child->object().getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

}  // namespace engine
