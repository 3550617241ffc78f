/*
 * Implements the transform tree and the parts of an object that depend on it. World-space values
 * are not stored: they are worked out through the parent chain on each call, so a changed local
 * value shows in all descendants at once. Changes to the tree, the active flag or the component
 * list are completed first and only then reported to the World, which therefore sees the new
 * state.
 */
#include "engine/Object.h"

#include <cmath>

#include "engine/World.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Local-to-parent mapping of a point: scale, rotate about z, translate.
Vec3 applyLocal(const Transform& t, Vec3 p) {
    // Scale has to come before rotation. With scale 2, a turn of 90 degrees and position (5, 0),
    // the point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
    float sx = p.x * t.localScale.x, sy = p.y * t.localScale.y;
    float a = t.localEulerAngles.z * kDegToRad;
    float c = std::cos(a), s = std::sin(a);
    return {sx * c - sy * s + t.localPosition.x, sx * s + sy * c + t.localPosition.y,
            p.z * t.localScale.z + t.localPosition.z};
}

// Undoes applyLocal in the opposite order: translation, rotation, scale, so (5, 2) in the example
// there comes back as (1, 0). An axis with scale 0 has no inverse and answers 0 instead of
// infinity or NaN.
Vec3 invertLocal(const Transform& t, Vec3 p) {
    float x = p.x - t.localPosition.x, y = p.y - t.localPosition.y;
    float a = -t.localEulerAngles.z * kDegToRad;
    float c = std::cos(a), s = std::sin(a);
    float rx = x * c - y * s, ry = x * s + y * c;
    auto safeDiv = [](float v, float d) { return d == 0 ? 0.0f : v / d; };
    return {safeDiv(rx, t.localScale.x), safeDiv(ry, t.localScale.y),
            safeDiv(p.z - t.localPosition.z, t.localScale.z)};
}
}  // namespace

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = applyLocal(*this, local);
    return parent_ ? parent_->transformPoint(p) : p;
}

// The recursion reaches the root first, so the outermost mapping is undone first and this
// transform's own last.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    return invertLocal(*this, p);
}

Vec3 Transform::position() const {
    // localPosition is already in the parent's space, so the mapping starts at the parent; this
    // transform's own scale and rotation do not move its origin.
    return parent_ ? parent_->transformPoint(localPosition) : localPosition;
}

void Transform::setPosition(Vec3 world) {
    localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

float Transform::rotationZ() const {
    // A plain sum that is not wrapped: 200 degrees under a parent at 200 gives 400.
    return localEulerAngles.z + (parent_ ? parent_->rotationZ() : 0.0f);
}

void Transform::setRotationZ(float worldDegrees) {
    localEulerAngles.z = worldDegrees - (parent_ ? parent_->rotationZ() : 0.0f);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    if (parent_) {
        Vec3 p = parent_->lossyScale();
        s = {s.x * p.x, s.y * p.y, s.z * p.z};
    }
    return s;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Walks up from the new parent. Finding this transform there would mean a cycle, on which
    // root() and the recursive world-space methods would never end.
    for (Transform* p = parent; p; p = p->parent_) {
        if (p == this) {
            Log::error("Transform::setParent: an object cannot become its own descendant: " + owner_.name());
            return;
        }
    }
    // World values and the active state depend on parent_, so they must be read before the links
    // change.
    Vec3 worldPos = position();
    float worldRot = rotationZ();
    Vec3 worldScale = lossyScale();
    bool wasActive = owner_.activeInHierarchy();
    if (parent_) {
        auto& siblings = parent_->children_;
        std::erase(siblings, this);
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotationZ(worldRot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        auto safeDiv = [](float v, float d) { return d == 0 ? 0.0f : v / d; };
        // Divides out the new parent's scale: world scale 2 under a parent of scale 4 needs local
        // 0.5. A parent scale of 0 gives local 0.
        localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    owner_.world().onReparented(owner_, wasActive);
}

Transform* Transform::find(std::string_view childName) const {
    for (auto* c : children_)
        if (c->owner_.name() == childName) return c;
    return nullptr;
}

Object::Object(World& world, std::string name, uint64_t id)
    : world_(world), name_(std::move(name)), id_(id) {}

Object::~Object() = default;

bool Object::activeInHierarchy() const {
    if (!activeSelf_) return false;
    const Transform* p = transform_.parent();
    return p ? p->object().activeInHierarchy() : true;
}

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Read before the flag changes. Under an inactive parent it is false both before and after,
    // and the World can tell that from this value.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    world_.onActiveChanged(*this, was);
}

bool Object::keptAcrossLoads() const {
    return sceneHandle_ == 1;
}

Component& Object::attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref.object_ = this;
    components_.push_back(std::move(component));
    // The kind masks index components by position, so they are dropped before the World is told; a
    // lookup made during that call then finds the new component.
    componentsChanged();
    world_.onComponentAttached(*this, ref);
    return ref;
}

// A child's whole subtree is searched before its next sibling, and this object's own name is not
// tested.
Object* Object::findDescendant(std::string_view name) const {
    for (auto* c : transform_.children()) {
        if (c->object().name() == name) return &c->object();
        if (auto* d = c->object().findDescendant(name)) return d;
    }
    return nullptr;
}

}  // namespace engine
