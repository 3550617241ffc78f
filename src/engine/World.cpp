/*
 * Runs a game world frame by frame: it owns the objects and their components, loads scenes, drives
 * coroutines and delivers messages, calling component hooks in a fixed order. step() moves the
 * clock, then goes through events, starts, updates, routines, late updates, drawing and
 * end-of-frame routines, and only then frees what destroy() queued and performs the queued scene
 * loads. Hooks may create, destroy, reparent or load at nearly any moment, so the code defers
 * work, walks over snapshots and handles, and sets its flags before it calls out. Code that asks
 * for "the running world" finds it through a per-thread chain of WorldScope objects, which the
 * entry points that run hooks set up.
 */
#include "engine/World.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/NullServices.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/ScreenFade.h"
#include "engine/Settings.h"
#include "engine/TypeName.h"
#include "engine/ui/UI.h"

namespace engine {

namespace {
// The scene handle of objects that outlive a Single load: performLoad passes over roots that carry
// it. A loaded scene must not get this number, or its objects would never be unloaded.
constexpr int kKeptScene = 1;

// The innermost world scope of this thread (a world runs on the thread that made it; another
// thread that asks for one has none running).
thread_local WorldScope* t_innermost = nullptr;

[[noreturn]] void worldFault(const std::string& message) {
    Log::error(message);
    // Said on standard error as well, whatever the log's echo: the program stops here.
    std::fprintf(stderr, "hoglet: %s\n", message.c_str());
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

[[noreturn]] void noRunningWorld(std::string_view what) {
    // A scope that is still set but has lost its world means ~World cleared it, hence the two
    // wordings: one for a world that has ended, one for a call made with no scope at all.
    worldFault(std::string(t_innermost ? "the game world that was running has ended: "
                                       : "no game world is running: ") +
               std::string(what) +
               " was asked for outside a frame, message, routine or callback of a world"
               " (an engine::WorldScope around the call sets the game it is for)");
}

}  // namespace

// Scopes form a stack linked through outer_. A nested scope, even for another world, hides the
// outer one until it ends.
WorldScope::WorldScope(World& world) : world_(&world), outer_(t_innermost) {
    t_innermost = this;
}

WorldScope::~WorldScope() {
    // Restoring outer_ out of order would leave t_innermost pointing at a scope that is already
    // gone, so this stops the program instead.
    if (t_innermost != this) worldFault("world scopes ended out of order");
    t_innermost = outer_;
}

World& World::running(std::string_view what) {
    World* world = t_innermost ? t_innermost->world_ : nullptr;
    if (!world) noRunningWorld(what);
    return *world;
}

// The readable name is put together only when the call fails, so a successful lookup costs no
// string work.
World& World::running(const std::type_info& kind, std::string_view member) {
    World* world = t_innermost ? t_innermost->world_ : nullptr;
    if (!world) noRunningWorld(typeName(kind) + "::" + std::string(member));
    return *world;
}

World::World(WorldServices services)
    : services_(services),
      screenFade_(std::make_unique<ScreenFade>()),
      canvasSettings_(std::make_unique<CanvasSettings>()) {
    fallbacks_ = std::make_unique<NullServices>();
    auto fill = [](auto*& slot, auto* fallback) {
        if (!slot) slot = fallback;
    };
    fill(services_.prefs, fallbacks_->prefs.get());
    fill(services_.clock, fallbacks_->clock.get());
    fill(services_.resources, fallbacks_->resources.get());
    fill(services_.http, fallbacks_->http.get());
    fill(services_.audio, fallbacks_->audio.get());
    fill(services_.input, fallbacks_->input.get());
    fill(services_.screen, fallbacks_->screen.get());
    fill(services_.bridge, fallbacks_->bridge.get());
    fill(services_.browser, fallbacks_->browser.get());
    fill(services_.device, fallbacks_->device.get());
    fill(services_.settings, fallbacks_->settings.get());
}

World::~World() {
    {
        // Tear down as a scene unload would: every object gets its disable and destroy hooks.
        WorldScope running(*this);
        // The hooks below run as they would at the end of a frame, with this world as the running
        // one.
        phase_ = Phase::Commit;
        while (!objects_.empty()) {
            // The last object may be a child, so the walk climbs to its root and takes the whole
            // tree down together. objects_ is looked at afresh each time round, because a destroy
            // hook may have created more objects.
            Object* root = objects_.back().get();
            while (root->transform().parent()) root = &root->transform().parent()->object();
            destroyNow(*root);
        }
        for (auto& r : routines_)
            if (r.handle) r.handle.destroy();
        routines_.clear();
        states_.clear();  // per-world state may hold game objects whose teardown asks for the world
    }
    // Scopes still set for this world (a test's, around a game it has just ended) now name no world:
    // asking them is a clear fault, not a dangling answer.
    for (WorldScope* scope = t_innermost; scope; scope = scope->outer_)
        if (scope->world_ == this) scope->world_ = nullptr;
}

// The constructor left no service slot null, so this accessor and the ones after it dereference
// without a check.
Prefs& World::prefs() const {
    return *services_.prefs;
}
Clock& World::clock() const {
    return *services_.clock;
}
Resources& World::resources() const {
    return *services_.resources;
}
Http& World::http() const {
    return *services_.http;
}
AudioBackend& World::audio() const {
    return *services_.audio;
}
Input& World::input() const {
    return *services_.input;
}
Screen& World::screen() const {
    return *services_.screen;
}
NativeBridge& World::bridge() const {
    return *services_.bridge;
}
Browser& World::browser() const {
    return *services_.browser;
}
Device& World::device() const {
    return *services_.device;
}
Settings& World::settings() const {
    return *services_.settings;
}

// ---------------------------------------------------------------- scenes

int World::registerScene(std::string name, SceneBuilder builder) {
    // The build index is the position in registry_. Entries are only appended, so an index handed
    // out stays valid.
    registry_.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(registry_.size()) - 1;
}

int World::buildIndexOf(std::string_view name) const {
    // With two scenes of the same name the one registered first wins.
    for (size_t i = 0; i < registry_.size(); ++i)
        if (registry_[i].name == name) return static_cast<int>(i);
    return -1;
}

void World::loadScene(std::string_view name, LoadMode mode) {
    int index = buildIndexOf(name);
    if (index < 0) {
        Log::error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
        return;
    }
    loadScene(index, mode);
}

void World::loadScene(int buildIndex, LoadMode mode) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        Log::error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return;
    }
    // Only queued: commitSceneChanges performs it at the end of the frame, so the hooks still to
    // run this frame see the old scene.
    pendingLoads_.push_back({buildIndex, mode});
}

std::shared_ptr<AsyncSceneLoad> World::loadSceneAsync(int buildIndex, LoadMode mode) {
    auto op = std::make_shared<AsyncSceneLoad>();
    op->buildIndex = buildIndex;
    op->mode = mode;
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        Log::error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        // A rejected load is returned as already done rather than as null, so a caller waiting for
        // it to finish is not left waiting for ever.
        op->done_ = true;
        return op;
    }
    asyncLoads_.push_back(op);
    return op;
}

// Unlike loadScene this does not wait for the end of the frame: a Single load frees the current
// objects before it returns, even when called from a hook. The component walk in progress notices
// that through objectsFreed_.
void World::loadSceneNow(std::string_view name, LoadMode mode) {
    WorldScope running(*this);
    int index = buildIndexOf(name);
    if (index < 0) {
        Log::error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
        return;
    }
    performLoad(index, mode);
}

SceneInfo World::activeScene() const {
    if (loaded_.empty()) return {};
    // The scene loaded earliest since the last Single load counts as active; adding scenes on top
    // does not change it.
    const auto& s = loaded_.front();
    return {registry_[s.buildIndex].name, s.buildIndex, s.handle};
}

std::vector<SceneInfo> World::loadedScenes() const {
    std::vector<SceneInfo> out;
    for (const auto& s : loaded_) out.push_back({registry_[s.buildIndex].name, s.buildIndex, s.handle});
    return out;
}

void World::performLoad(int buildIndex, LoadMode mode) {
    if (mode == LoadMode::Single) {
        // Unload every scene: all objects but the kept ones go, now.
        std::vector<Handle<Object>> roots;
        // Only roots are collected, since destroyNow takes the whole subtree with it. They are
        // held as handles because a destroy hook of one root may free another before its turn.
        for (auto& o : objects_)
            if (o->sceneHandle_ != kKeptScene && !o->transform().parent()) roots.push_back(o->handle());
        for (auto& h : roots)
            if (auto* o = h.get()) destroyNow(*o);
        loaded_.clear();
    }
    int handle = nextSceneHandle_++;
    loaded_.push_back({handle, buildIndex});
    int previous = buildingScene_;
    // Objects made while this is set are stamped with the new scene's handle. It stays set until
    // buildBatch returns, so objects created by awake hooks that run at the end of the batch
    // belong to the scene too. The former value is put back for a load nested in another scene's
    // build.
    buildingScene_ = handle;
    buildBatch([&] { registry_[buildIndex].builder(*this); });
    buildingScene_ = previous;
}

void World::commitSceneChanges() {
    // Background loads whose activation is allowed come first: a scene load asked for in the same
    // frame as the activation (the publisher's "UI" added on top) lands on the activated scene.
    auto ops = asyncLoads_;
    // Works on a copy, because activating a scene runs its builder and hooks, and these may start
    // further background loads that grow asyncLoads_.
    for (auto& op : ops) {
        if (op->done_) continue;
        op->framesRun++;
        float frames = static_cast<float>(std::max(1, asyncLoadFrames));
        // Progress climbs to 0.9 and waits there until activation is allowed; only the load itself
        // makes it 1. With asyncLoadFrames at 4 the steps are 0.225, 0.45, 0.675 and 0.9. The
        // lower bound of 1 above keeps the division from being by zero.
        op->progress_ = std::min(0.9f, 0.9f * static_cast<float>(op->framesRun) / frames);
        if (op->progress_ >= 0.9f && op->allowSceneActivation) {
            performLoad(op->buildIndex, op->mode);
            op->progress_ = 1.0f;
            op->done_ = true;
        }
    }
    std::erase_if(asyncLoads_, [](const auto& op) { return op->done_; });

    // The queue is emptied before the loads run, so a load asked for by one of these scenes'
    // builders or hooks waits for the next frame. One asked for during a background activation
    // above is already in the queue and runs now.
    auto loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    for (const auto& l : loads) performLoad(l.buildIndex, l.mode);
}

// ---------------------------------------------------------------- objects

Object& World::createObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<Object>(*this, std::move(name), nextObjectId_++);
    Object& obj = *owned;
    // The scene being built takes the object; outside a build it goes to the active scene,
    // whatever scene the calling code came from.
    if (buildingScene_ != 0) {
        obj.sceneHandle_ = buildingScene_;
    } else if (!loaded_.empty()) {
        obj.sceneHandle_ = loaded_.front().handle;
    } else {
        obj.sceneHandle_ = kKeptScene;  // no scene at all yet: nothing would ever unload it
    }
    objects_.push_back(std::move(owned));
    if (parent) obj.transform().setParent(parent, false);
    return obj;
}

// Holds back the creation hooks until `build` has finished, so awake() can find its siblings,
// children and parent in place. Batches nest: an instantiate inside a scene build only adds to the
// outer batch, and the hooks run when the outermost one ends.
void World::buildBatch(const std::function<void()>& build) {
    WorldScope running(*this);
    ++batchDepth_;
    build();
    --batchDepth_;
    if (batchDepth_ == 0) flushBatch();
}

void World::flushBatch() {
    // Creation hooks in creation order, once the whole batch exists.
    auto batch = std::move(batchComponents_);
    batchComponents_.clear();
    std::vector<Handle<Component>> handles;
    handles.reserve(batch.size());
    // All handles are made before the first hook runs, because a hook may free a component further
    // down the list.
    for (auto* c : batch) handles.push_back(Handle<Component>(c, c->lifeToken()));
    for (auto& h : handles) {
        Component* c = h.get();
        if (!c || c->awoken_ || c->destroyed_) continue;
        // Components on inactive objects are passed over here; activateSubtree awakens them when
        // their object first becomes active.
        if (c->object().activeInHierarchy()) awakeComponent(*c);
    }
}

Object* World::instantiate(std::string_view templateName, Transform* parent) {
    const TemplateFactory* factory = resources().findTemplate(templateName);
    if (!factory) {
        Log::error("template not found: " + std::string(templateName));
        return nullptr;
    }
    Object* root = nullptr;
    buildBatch([&] {
        root = (*factory)(*this);
        // Parented inside the batch, so awake() already sees the final parent and the active state
        // that comes with it.
        if (root && parent) root->transform().setParent(parent, false);
    });
    return root;
}

// Marks the whole subtree at once, which hides it from findObject and from the component walks for
// the rest of the frame, but frees it only in commitDestroys. A second call on the same object, or
// on a child of one already marked, does nothing.
void World::destroy(Object& object) {
    if (object.destroyPending_) return;
    std::function<void(Object&)> mark = [&](Object& o) {
        o.destroyPending_ = true;
        for (auto* c : o.transform().children()) mark(c->object());
    };
    mark(object);
    pendingDestroy_.push_back(object.handle());
}

void World::destroy(Component& component) {
    // Unlike an object, a component is not marked here: it goes on getting its hooks until
    // commitDestroys removes it.
    pendingComponentDestroy_.push_back(Handle<Component>(&component, component.lifeToken()));
}

void World::setSceneRecursive(Object& object, int handle) {
    object.sceneHandle_ = handle;
    for (auto* c : object.transform().children()) setSceneRecursive(c->object(), handle);
}

// Keeps the entire tree the object belongs to, not just the object, since a scene unload decides
// by the root alone.
void World::keepAcrossLoads(Object& object) {
    Object& root = object.transform().root()->object();
    setSceneRecursive(root, kKeptScene);
}

void World::onReparented(Object& object, bool wasActive) {
    WorldScope running(*this);
    Object& root = object.transform().root()->object();
    // A moved object joins the scene of its new root, so putting it under a kept object keeps it
    // across loads as well. An object that became a root itself retains its handle.
    setSceneRecursive(object, root.sceneHandle_);
    onActiveChanged(object, wasActive);
}

Object* World::findObject(std::string_view name, bool includeInactive) const {
    for (auto& o : objects_) {
        if (o->destroyPending_) continue;
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (o->name() == name) return o.get();
    }
    return nullptr;
}

void World::commitDestroys() {
    // Both queues are moved out before any hook runs. What the hooks destroy in turn lands in the
    // emptied queues: objects queued by the component hooks still go in this call, the rest at the
    // next commit.
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& h : comps)
        if (auto* c = h.get()) destroyComponentNow(*c);
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& h : objs)
        if (auto* o = h.get()) destroyNow(*o);
}

void World::destroyComponentNow(Component& c) {
    // The flag is set before the hooks so that a hook which leads back here returns at once, and
    // unstarted_ is lowered only once.
    if (c.destroyed_) return;
    c.destroyed_ = true;
    if (!c.started_) --unstarted_;
    stopRoutinesOf(c);
    if (c.enableHookRan_) {
        c.enableHookRan_ = false;
        c.onDisable();
    }
    if (c.awoken_) c.onDestroy();
    Object& o = c.object();
    // Looked up only after the hooks, which may have added components and so moved the entries.
    auto it =
        std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it != o.components_.end()) {
        o.components_.erase(it);
        o.componentsChanged();
        ++structureVersion_;
    }
}

// Frees an object and all below it immediately. The list is built parent first, and every
// onDisable in the tree runs before the first onDestroy, so a destroy hook can still reach any
// object of the tree.
void World::destroyNow(Object& object) {
    // Disable and destroy hooks for the whole subtree first, then free children before parents.
    std::vector<Object*> subtree;
    std::function<void(Object&)> collect = [&](Object& o) {
        subtree.push_back(&o);
        for (auto* c : o.transform().children()) collect(c->object());
    };
    collect(object);
    for (auto* o : subtree) {
        o->destroyPending_ = true;
        for (auto& c : o->components_) {
            stopRoutinesOf(*c);
            if (c->enableHookRan_) {
                c->enableHookRan_ = false;
                c->onDisable();
            }
        }
    }
    for (auto* o : subtree) {
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            // A component that dies before its start() must leave the count, or runStarts would
            // walk every object each frame for nothing.
            if (!c->started_) --unstarted_;
            if (c->awoken_) c->onDestroy();
        }
    }
    // Unlinks the top from a parent that lives on, which would otherwise hold a pointer to freed
    // memory.
    if (auto* parent = object.transform().parent()) std::erase(parent->children_, &object.transform());
    object.transform().parent_ = nullptr;
    // The reverse of the parent-first order gives children before parents.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        Object* o = *it;
        o->transform().children_.clear();
        auto pos = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; });
        if (pos != objects_.end()) {
            // The object leaves objects_ and the counters change before it is deleted, so code run
            // by its destructor no longer finds it in the list.
            std::unique_ptr<Object> doomed = std::move(*pos);
            objects_.erase(pos);
            ++structureVersion_;
            ++objectsFreed_;
            doomed.reset();
        }
    }
}

// ---------------------------------------------------------------- component lifecycle

void World::onComponentAttached(Object& object, Component& component) {
    WorldScope running(*this);
    component.order_ = nextComponentOrder_++;
    ++structureVersion_;
    // unstarted_ counts components whose start() has not run: raised here, lowered once by either
    // runStarts or destruction.
    ++unstarted_;
    // Three ways to awaken: in a batch the component waits for flushBatch, on an active object it
    // awakens now, and on an inactive one it waits for activateSubtree.
    if (batchDepth_ > 0) {
        batchComponents_.push_back(&component);
    } else if (object.activeInHierarchy()) {
        awakeComponent(component);
    }
}

void World::awakeComponent(Component& c) {
    // Set before the call, so a hook that switches the object off and on again does not awaken the
    // component twice.
    c.awoken_ = true;
    c.awake();
    // Everything is checked again because awake() may have disabled, destroyed or deactivated its
    // own component. It may also have toggled `enabled`, in which case componentEnabledChanged has
    // already called onEnable.
    if (!c.destroyed_ && c.enabled_ && c.object().activeInHierarchy() && !c.enableHookRan_) {
        c.enableHookRan_ = true;
        c.onEnable();
    }
}

// `wasActive` is the state in the hierarchy before the change. Switching on a child of an inactive
// parent goes from false to false and runs no hooks.
void World::onActiveChanged(Object& object, bool wasActive) {
    WorldScope running(*this);
    bool now = object.activeInHierarchy();
    if (now == wasActive) return;
    if (now)
        activateSubtree(object);
    else
        deactivateSubtree(object);
}

void World::activateSubtree(Object& object) {
    if (!object.activeInHierarchy()) return;
    // While a batch is being built no hooks run from here; flushBatch awakens the components the
    // batch added.
    if (batchDepth_ == 0) {
        std::vector<Handle<Component>> comps;
        for (auto& c : object.components_) comps.push_back(Handle<Component>(c.get(), c->lifeToken()));
        for (auto& h : comps) {
            Component* c = h.get();
            // Asked again before each component, since an earlier hook may have switched the
            // object off or freed the component.
            if (!c || c->destroyed_ || !object.activeInHierarchy()) continue;
            if (!c->awoken_) {
                awakeComponent(*c);
            } else if (c->enabled_ && !c->enableHookRan_) {
                c->enableHookRan_ = true;
                c->onEnable();
            }
        }
    }
    // A copy, because the hooks may reparent children and change the list being walked.
    auto children = object.transform().children();
    for (auto* child : children) activateSubtree(child->object());
}

void World::deactivateSubtree(Object& object) {
    for (auto& c : object.components_) {
        stopRoutinesOf(*c);
        if (c->enableHookRan_) {
            c->enableHookRan_ = false;
            c->onDisable();
        }
    }
    auto children = object.transform().children();
    // A child that is switched off itself was inactive before its parent was, so it has had its
    // onDisable already.
    for (auto* child : children)
        if (child->object().activeSelf()) deactivateSubtree(child->object());
}

// enableHookRan_ keeps the two hooks strictly in turn: onDisable runs only after an onEnable, and
// setting the same value twice runs nothing. Before awake() a change only counts through enabled_,
// which awakeComponent reads.
void World::componentEnabledChanged(Component& c) {
    WorldScope running(*this);
    if (!c.awoken_ || c.destroyed_ || !c.object().activeInHierarchy()) return;
    if (c.enabled_ && !c.enableHookRan_) {
        c.enableHookRan_ = true;
        c.onEnable();
    } else if (!c.enabled_ && c.enableHookRan_) {
        c.enableHookRan_ = false;
        c.onDisable();
    }
}

// ---------------------------------------------------------------- routines

RoutineHandle World::startRoutine(Component& owner, Routine routine) {
    WorldScope running(*this);
    // From here the world owns the coroutine frame and has to destroy it on every path, including
    // the refusal below.
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (owner.destroyed_ || !owner.object().activeInHierarchy()) {
        // Unity-like: an inactive object cannot run routines.
        Log::warning("routine not started: object '" + owner.name() + "' is inactive");
        h.destroy();
        return {};
    }
    h.promise().world = this;
    uint64_t id = nextRoutineId_++;
    routines_.push_back({id, &owner, owner.lifeToken(), h});
    auto it = std::prev(routines_.end());
    resume(*it);  // runs at once up to its first wait
    return {id};
}

void World::resume(RoutineEntry& entry) {
    // A coroutine frame must not be destroyed while it executes. If the routine stops itself, or
    // destroys its owner, stopRoutine and stopRoutinesOf see `running` and only set `cancelled`;
    // the frame is then destroyed below, once control is back here.
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    if (entry.handle.done()) entry.cancelled = true;
    if (entry.cancelled) {
        entry.handle.destroy();
        entry.handle = {};
    }
}

void World::stopRoutine(RoutineHandle handle) {
    WorldScope running(*this);
    for (auto& r : routines_) {
        if (r.id != handle.id) continue;
        // The entry itself stays in routines_ until sweepRoutines, because this may be called from
        // a routine while resumeRoutines is walking the container. An unknown or finished id
        // changes nothing.
        r.cancelled = true;
        if (!r.running && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    }
}

void World::stopRoutinesOf(const Component& owner) {
    WorldScope running(*this);
    for (auto& r : routines_) {
        if (r.owner != &owner) continue;
        r.cancelled = true;
        if (!r.running && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    }
}

size_t World::runningRoutineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                             [](const RoutineEntry& r) { return r.handle && !r.cancelled; }));
}

bool World::waitSatisfied(const RoutineWait& w, bool eof) const {
    // End-of-frame waits are answered only in the second routine pass of a frame, and all other
    // kinds only in the first. A target of 0 lets the wait end without the frame count having
    // passed w.frame.
    if (w.kind == WaitKind::EndOfFrame) return eof && (time_.frameCount > w.frame || w.target == 0);
    if (eof) return false;
    switch (w.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::NextFrame:
            return time_.frameCount > w.frame;
        case WaitKind::GameSeconds:
            // The frame check makes a wait of zero seconds still last until a later frame. With
            // frame 10 and target 5.0, frame 11 at time 4.99 goes on waiting and frame 12 at 5.01
            // resumes. Game time stands still at time scale 0, so such a wait does too, unlike
            // RealSeconds.
            return time_.frameCount > w.frame && time_.time >= w.target;
        case WaitKind::RealSeconds:
            return time_.frameCount > w.frame && time_.realtimeSinceStartup >= w.target;
        case WaitKind::Until:
            return time_.frameCount > w.frame && (!w.predicate || w.predicate());
        case WaitKind::Signal:
            // No frame check here: a signal that is already set lets the routine go on in the next
            // ordinary pass, even in the same frame.
            return !w.signal || *w.signal;
        case WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

void World::resumeRoutines(bool eof) {
    // With the next id at 8 when the pass begins, a routine started during it gets 8 or more and
    // is skipped. It has already run up to its first wait inside startRoutine.
    const uint64_t lastId = nextRoutineId_;  // routines started during this pass wait for the next
    for (auto it = routines_.begin(); it != routines_.end(); ++it) {
        RoutineEntry& r = *it;
        if (r.id >= lastId || r.cancelled || !r.handle) continue;
        // The owner is gone, so the routine must not run again: its frame may refer to the dead
        // component.
        if (r.ownerLife.expired()) {
            r.cancelled = true;
            r.handle.destroy();
            r.handle = {};
            continue;
        }
        if (!waitSatisfied(r.handle.promise().wait, eof)) continue;
        resume(r);
    }
    sweepRoutines();
}

void World::sweepRoutines() {
    for (auto it = routines_.begin(); it != routines_.end();) {
        if ((it->cancelled || !it->handle) && !it->running) {
            if (it->handle) it->handle.destroy();
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- messages

bool World::sendMessage(std::string_view objectName, std::string_view method, const std::string& text) {
    WorldScope running(*this);
    Object* o = findObject(objectName);
    if (!o) return false;
    bool handled = false;
    std::vector<Handle<Component>> comps;
    for (auto& c : o->components_) comps.push_back(Handle<Component>(c.get(), c->lifeToken()));
    // The call stands left of `||` so that each component gets the message even after another has
    // handled it. Handles guard against a receiver that frees its neighbours.
    for (auto& h : comps)
        if (auto* c = h.get()) handled = c->receiveMessage(method, text) || handled;
    return handled;
}

void World::postMessage(std::string objectName, std::string method, std::string text) {
    // The lock lets other threads post; the message is handled later on the world's thread, in the
    // Events phase of step().
    std::lock_guard lock(messageMutex_);
    messages_.push_back({std::move(objectName), std::move(method), std::move(text)});
}

void World::deliverMessages() {
    std::deque<Message> batch;
    {
        std::lock_guard lock(messageMutex_);
        // Swapped out under the lock and delivered without it, so a receiver can post again
        // without deadlock. Such a message waits for the next frame.
        batch.swap(messages_);
    }
    for (auto& m : batch) {
        if (!sendMessage(m.object, m.method, m.text))
            Log::warning("SendMessage " + m.method + " has no receiver on object '" + m.object + "'");
    }
}

// ---------------------------------------------------------------- frame

void World::step(double realDeltaSeconds) {
    WorldScope running(*this);
    if (realDeltaSeconds < 0) realDeltaSeconds = 0;
    // Counted up before anything else, so that waits begun in the previous frame can be met in
    // this one.
    time_.frameCount++;
    time_.unscaledDeltaTime = static_cast<float>(realDeltaSeconds);
    // The cap applies to game time and unscaledTime, not to unscaledDeltaTime or
    // realtimeSinceStartup. A 1 s stall at time scale 2 gives a deltaTime of about 0.667 and adds
    // 0.333 to unscaledTime, but adds the full second to realtimeSinceStartup.
    float clamped = std::min(static_cast<float>(realDeltaSeconds), time_.maximumDeltaTime);
    time_.deltaTime = clamped * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += clamped;
    time_.realtimeSinceStartup += realDeltaSeconds;

    phase_ = Phase::Events;
    deliverMessages();
    http().poll();
    for (auto& hook : eventHooks) hook(*this);
    audio().update(realDeltaSeconds);

    phase_ = Phase::Start;
    runStarts();
    phase_ = Phase::Update;
    runUpdates();
    phase_ = Phase::Routines;
    resumeRoutines(false);
    phase_ = Phase::Late;
    runLateUpdates();
    screenFade_->update(time_.deltaTime);
    phase_ = Phase::Draw;
    if (drawHook) drawHook(*this);
    phase_ = Phase::EndOfFrame;
    resumeRoutines(true);
    phase_ = Phase::Commit;
    // Destroys go before the scene changes so that a new scene does not find objects already given
    // up. The second call takes what the first round's hooks and the new scenes' hooks destroyed;
    // anything its own hooks queue waits a frame.
    commitDestroys();
    commitSceneChanges();
    commitDestroys();
    phase_ = Phase::Idle;
}

template <class Wanted, class Run>
void World::forEachLiveComponent(Wanted wanted, Run run) {
    // Objects and components may come and go while the hooks run. Components are only removed at
    // the end of the frame, and new ones are added behind the ones there were, so a walk up to the
    // count each object had keeps to the components it had; objects are freed only by a scene load
    // (or at the end of the frame), which the walk notices, and then checks each object before it
    // touches it.
    struct Entry {
        Object* object;
        uint64_t id;
    };
    std::vector<Entry> snapshot;
    snapshot.reserve(objects_.size());
    for (auto& o : objects_) snapshot.push_back({o.get(), o->id_});
    // After a free: the objects there are now, by address, with their ids (a new object may have
    // been made where a freed one was).
    uint64_t liveAt = objectsFreed_;
    std::unordered_map<const Object*, uint64_t> live;
    // Rebuilds the table only when something was freed since it was last built, so a walk without
    // frees never pays for it. The id must match as well as the address.
    auto stillLive = [&](const Object* object, uint64_t id) {
        if (liveAt != objectsFreed_) {
            live.clear();
            for (auto& o : objects_) live.emplace(o.get(), o->id_);
            liveAt = objectsFreed_;
        }
        auto it = live.find(object);
        return it != live.end() && it->second == id;
    };
    const uint64_t freedAtStart = objectsFreed_;
    for (const Entry& e : snapshot) {
        Object* o = e.object;
        if (objectsFreed_ != freedAtStart && !stillLive(o, e.id)) continue;
        if (o->destroyPending_ || !o->activeInHierarchy()) continue;
        // Fixed before the first hook: if the second of 3 components adds a fourth, that one waits
        // for the next walk.
        const size_t count = o->components_.size();
        for (size_t i = 0; i < count; ++i) {
            // Asked before `o` is touched again, since the previous component's hook may have
            // loaded a scene and freed this very object.
            if (objectsFreed_ != freedAtStart && !stillLive(o, e.id)) break;
            if (i >= o->components_.size()) break;
            Component* c = o->components_[i].get();
            if (c->destroyed_ || !c->awoken_ || !c->enabled_) continue;
            if (o->destroyPending_ || !o->activeInHierarchy()) break;
            if (wanted(*c)) run(*c);
        }
    }
}

void World::runStarts() {
    // Components on inactive objects count as well, so the walk is skipped only when none at all
    // is waiting.
    if (unstarted_ == 0) return;
    forEachLiveComponent([](Component& c) { return !c.started_; },
                         [this](Component& c) {
                             // Marked before the call, so start() is not run again if it leads to
                             // another walk. An object created inside start() is not in this
                             // walk's snapshot: its components start, and get their first update,
                             // in the next frame.
                             c.started_ = true;
                             --unstarted_;
                             c.start();
                         });
}

void World::runUpdates() {
    forEachLiveComponent([](Component& c) { return c.started_; }, [](Component& c) { c.update(); });
}

void World::runLateUpdates() {
    forEachLiveComponent([](Component& c) { return c.started_; }, [](Component& c) { c.lateUpdate(); });
}

void World::setApplicationPaused(bool paused) {
    WorldScope running(*this);
    paused_ = paused;
    // Reaches awake, enabled components on active objects, including those whose start() has not
    // run yet.
    forEachLiveComponent([](Component&) { return true; }, [paused](Component& c) { c.onPause(paused); });
}

}  // namespace engine
