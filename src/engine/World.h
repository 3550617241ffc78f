#pragma once
// The World owns the scenes and their objects and runs the frame:
//   platform events (messages, web completions, UI clicks) -> pending starts -> updates ->
//   routines -> tweens and animation (lateUpdate) -> draw -> end-of-frame routines ->
//   deferred destruction and scene changes.
#include <cassert>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Services.h"
#include "engine/Time.h"

namespace engine {

class ScreenFade;
struct CanvasSettings;
class Settings;
struct NullServices;

enum class LoadMode { Single, Additive };

struct SceneInfo {
    std::string name;
    int buildIndex = -1;
    int handle = 0;  // 0 is no scene
    bool valid() const { return handle != 0; }
};

// A scene load running "in the background": progress climbs to 0.9 over a few frames and stops
// there until activation is allowed; the scene is then built at the end of that frame.
class AsyncSceneLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class World;
    int buildIndex = -1;
    LoadMode mode = LoadMode::Single;
    float progress_ = 0;
    bool done_ = false;
    int framesRun = 0;
};

using SceneBuilder = std::function<void(World&)>;

// Sets the world that is running on this thread for its own lifetime, and puts the previous one
// back when it ends. A world sets itself around everything it runs (a frame, a message, a scene
// build, a routine, a component's hooks, its teardown); the program (the game app, the script
// runner, the window's and the browser's loops) and tests set it around their own calls into a game.
// So two games in one process each see only their own world. Scopes nest; they end in the reverse
// order of their making (a scope ended out of order is a fault that stops the program).
class WorldScope {
public:
    explicit WorldScope(World& world);
    ~WorldScope();
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;

private:
    friend class World;
    World* world_;       // null once that world has ended
    WorldScope* outer_;  // the scope that was innermost before this one
};

struct WorldServices {
    Prefs* prefs = nullptr;
    Clock* clock = nullptr;
    Resources* resources = nullptr;
    Http* http = nullptr;
    AudioBackend* audio = nullptr;
    Input* input = nullptr;
    Screen* screen = nullptr;
    NativeBridge* bridge = nullptr;
    Browser* browser = nullptr;
    Device* device = nullptr;
    Settings* settings = nullptr;
};

class World {
public:
    explicit World(WorldServices services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that is running on this thread (see WorldScope): game code without a world at hand,
    // the static Instance() accessors above all, finds its world here. Asked outside every running
    // world, or after the innermost scope's world has ended, it stops the program with a line that
    // names `what` was asked for: a fault in the caller, never an answer from another game.
    static World& running(std::string_view what);
    // The same for an accessor of the kind `kind`, named "<kind>::<member>" when it fails.
    static World& running(const std::type_info& kind, std::string_view member);

    // --- services ---
    Prefs& prefs() const;
    Clock& clock() const;
    Resources& resources() const;
    Http& http() const;
    AudioBackend& audio() const;
    Input& input() const;
    Screen& screen() const;
    NativeBridge& bridge() const;
    Browser& browser() const;
    Device& device() const;
    Settings& settings() const;
    const WorldServices& services() const { return services_; }
    Random& random() { return random_; }
    ScreenFade& screenFade() { return *screenFade_; }
    // The game's interface art: canvas size, nine-slices, default font (engine/ui/UI.h).
    CanvasSettings& canvasSettings() { return *canvasSettings_; }
    const CanvasSettings& canvasSettings() const { return *canvasSettings_; }

    // --- time ---
    const Time& time() const { return time_; }
    void setTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
    int targetFrameRate = 60;
    bool vSync = true;

    // --- scenes ---
    int registerScene(std::string name, SceneBuilder builder);  // answers the build index
    int sceneCount() const { return static_cast<int>(registry_.size()); }
    int buildIndexOf(std::string_view name) const;
    // Scene changes take effect at the end of the frame (or at once between frames with loadSceneNow).
    void loadScene(std::string_view name, LoadMode mode = LoadMode::Single);
    void loadScene(int buildIndex, LoadMode mode = LoadMode::Single);
    std::shared_ptr<AsyncSceneLoad> loadSceneAsync(int buildIndex, LoadMode mode = LoadMode::Single);
    void loadSceneNow(std::string_view name, LoadMode mode = LoadMode::Single);
    // A scene change asked for in this frame (or between frames) that has not taken effect yet.
    bool sceneChangePending() const { return !pendingLoads_.empty(); }
    SceneInfo activeScene() const;
    std::vector<SceneInfo> loadedScenes() const;
    int asyncLoadFrames = 12;  // frames a background load takes to reach 0.9

    // --- objects ---
    // New objects go to the scene being built, else to the active scene. Components added while a
    // scene or template is being built get their creation hook when the whole batch exists.
    Object& createObject(std::string name, Transform* parent = nullptr);
    // Copies a registered template (Resources) under `parent`, keeping its local placement.
    Object* instantiate(std::string_view templateName, Transform* parent = nullptr);
    // Builds objects in one batch: creation hooks run after `build` returns.
    void buildBatch(const std::function<void()>& build);
    // Deferred to the end of the frame; children go with their parent.
    void destroy(Object& object);
    void destroy(Component& component);
    // Moves the object's root into the scene that survives every load.
    void keepAcrossLoads(Object& object);

    // --- singletons: one of a kind per world (main thread only, like the rest of the world) ---
    // Records `one` as this world's T. There is exactly one: recording a second live T is a fault
    // (it asserts, and is refused in a build without assertions). The entry lapses when `one` goes.
    template <class T>
    bool registerSingleton(T& one, std::weak_ptr<int> life) {
        SingletonEntry& entry = singletons_[kindOf<T>()];
        if (entry.life.lock() && entry.object != static_cast<void*>(&one)) {
            Log::error(std::string("a second singleton of one kind in this world: ") + typeid(T).name());
            assert(!"one singleton of a kind per world");
            return false;
        }
        entry = SingletonEntry{&one, std::move(life)};
        return true;
    }
    template <class T>
    bool registerSingleton(T& component) {
        return registerSingleton<T>(component, component.lifeToken());
    }
    // For kinds whose newest creation hook makes it the instance (a scene that places one again
    // after a load while the kept one lives on): `one` takes over the entry.
    template <class T>
    void takeOverSingleton(T& one) {
        singletons_[kindOf<T>()] = SingletonEntry{&one, one.lifeToken()};
    }
    // This world's T; the first time, a new one on an object of its own named `name`, kept across
    // loads, which `setUp` prepares before it is recorded.
    template <class T, class SetUp>
    T& singletonOnItsOwnObject(std::string name, SetUp setUp) {
        if (T* held = singleton<T>()) return *held;
        Object& object = createObject(std::move(name));
        T& created = object.addComponent<T>();
        keepAcrossLoads(object);
        setUp(created);
        registerSingleton<T>(created);
        return created;
    }
    template <class T>
    T& singletonOnItsOwnObject(std::string name) {
        return singletonOnItsOwnObject<T>(std::move(name), [](T&) {});
    }
    // This world's T, or null when none is recorded or it has gone.
    template <class T>
    T* singleton() const {
        auto it = singletons_.find(kindOf<T>());
        if (it == singletons_.end() || it->second.life.expired()) return nullptr;
        return static_cast<T*>(it->second.object);
    }
    template <class T>
    void unregisterSingleton(const T& one) {
        auto it = singletons_.find(kindOf<T>());
        if (it != singletons_.end() && it->second.object == static_cast<const void*>(&one))
            singletons_.erase(it);
    }
    // Plain (non-component) state of which each world has one, made on first use and kept for the
    // world's life: what would otherwise be a process-wide static.
    template <class T>
    T& perWorld() {
        std::shared_ptr<void>& slot = states_[kindOf<T>()];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // The first active T in creation order; a recorded singleton is answered from the index.
    template <class T>
    T* find() const {
        if (T* one = singleton<T>()) {
            if constexpr (std::is_base_of_v<Component, T>) {
                const Object& o = one->object();
                if (!o.destroyPending_ && o.activeInHierarchy()) return one;
            }
        }
        for (const KindHit& hit : kindList<T>()) {
            if (hit.object->destroyPending_ || !hit.object->activeInHierarchy()) continue;
            // The object's first T (the list holds every T of each object in order).
            return static_cast<T*>(hit.component);
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const KindHit& hit : kindList<T>()) {
            const Object* o = hit.object;
            if (o->destroyPending_ || (!includeInactive && !o->activeInHierarchy())) continue;
            out.push_back(static_cast<T*>(hit.component));
        }
        return out;
    }
    // Like find<T>() but logs an error naming what was missing when there is none.
    template <class T>
    T* findRequired(std::string_view what) const {
        T* t = find<T>();
        if (!t) Log::error(std::string("missing component in scene: ") + std::string(what));
        return t;
    }
    Object* findObject(std::string_view name, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }

    // --- messages ---
    // Delivers a text to `method` of the components of the active object named `objectName`, now.
    bool sendMessage(std::string_view objectName, std::string_view method, const std::string& text);
    // Queues it for the start of the next frame (thread-safe): how the SDK's answers arrive.
    void postMessage(std::string objectName, std::string method, std::string text);

    // --- frame ---
    void step(double realDeltaSeconds);
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Called in the draw phase by the backend that renders.
    std::function<void(World&)> drawHook;
    // Called in the event phase; the UI event system hooks in here.
    std::vector<std::function<void(World&)>> eventHooks;

    // --- routines (used by Component) ---
    RoutineHandle startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopRoutinesOf(const Component& owner);
    size_t runningRoutineCount() const;

    // --- internal, used by Object/Component ---
    void onComponentAttached(Object& object, Component& component);
    void onActiveChanged(Object& object, bool wasActive);
    void onReparented(Object& object, bool wasActive);
    void componentEnabledChanged(Component& component);
    bool inEndOfFramePhase() const { return phase_ == Phase::EndOfFrame; }
    int64_t frameCount() const { return time_.frameCount; }

private:
    enum class Phase { Idle, Events, Start, Update, Routines, Late, Draw, EndOfFrame, Commit };
    struct RoutineEntry {
        uint64_t id;
        const Component* owner;
        std::weak_ptr<int> ownerLife;
        Routine::Handle handle;
        bool running = false;
        bool cancelled = false;
    };
    struct PendingLoad {
        int buildIndex;
        LoadMode mode;
    };
    struct Message {
        std::string object, method, text;
    };

    template <class Wanted, class Run>
    void forEachLiveComponent(Wanted wanted, Run run);
    void runStarts();
    void runUpdates();
    void runLateUpdates();
    void resumeRoutines(bool endOfFramePhase);
    bool waitSatisfied(const RoutineWait& wait, bool endOfFramePhase) const;
    void resume(RoutineEntry& entry);
    void sweepRoutines();
    void setSceneRecursive(Object& object, int handle);
    void destroyComponentNow(Component& component);
    void commitDestroys();
    void commitSceneChanges();
    void performLoad(int buildIndex, LoadMode mode);
    void destroyNow(Object& object);
    void awakeComponent(Component& c);
    void activateSubtree(Object& object);
    void deactivateSubtree(Object& object);
    void flushBatch();
    void deliverMessages();

    WorldServices services_;
    std::unique_ptr<NullServices> fallbacks_;
    Time time_;
    Random random_;
    std::unique_ptr<ScreenFade> screenFade_;
    std::unique_ptr<CanvasSettings> canvasSettings_;
    Phase phase_ = Phase::Idle;
    bool paused_ = false;
    bool quitRequested_ = false;

    struct RegisteredScene {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<RegisteredScene> registry_;
    struct LoadedScene {
        int handle;
        int buildIndex;
    };
    std::vector<LoadedScene> loaded_;  // in load order; the first is the active scene
    int nextSceneHandle_ = 2;          // 1 is the scene that survives loads
    int buildingScene_ = 0;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<std::shared_ptr<AsyncSceneLoad>> asyncLoads_;

    std::vector<std::unique_ptr<Object>> objects_;
    uint64_t nextObjectId_ = 1;
    uint64_t nextComponentOrder_ = 1;
    int batchDepth_ = 0;
    std::vector<Component*> batchComponents_;
    std::vector<Handle<Object>> pendingDestroy_;
    std::vector<Handle<Component>> pendingComponentDestroy_;

    struct SingletonEntry {
        void* object = nullptr;
        std::weak_ptr<int> life;
    };
    // Keyed by the kind's tag: hashing a pointer, where a type_index hashes the type's name (the game
    // asks for its managers and per-world state many times a frame).
    template <class T>
    static const void* kindOf() {
        return &detail::kKindTag<T>;
    }
    std::unordered_map<const void*, SingletonEntry> singletons_;

    // Every component of a kind asked for by find/findAll, with its object, in the order a walk of
    // the objects would meet them (the game and the drawer ask for cameras, sprites, canvases and
    // managers every frame). Made again after a component came or went or an object was freed;
    // whether each object is active is asked at every lookup.
    struct KindHit {
        Object* object;
        void* component;  // a T*
    };
    struct KindList {
        uint64_t version = 0;
        std::vector<KindHit> hits;
    };
    template <class T>
    const std::vector<KindHit>& kindList() const {
        KindList& list = kindLists_[kindOf<T>()];
        if (list.version != structureVersion_) {
            list.hits.clear();
            for (auto& o : objects_) o->forEachComponent<T>([&](T* t) { list.hits.push_back({o.get(), t}); });
            list.version = structureVersion_;
        }
        return list.hits;
    }
    mutable std::unordered_map<const void*, KindList> kindLists_;
    uint64_t structureVersion_ = 1;  // changes whenever a component comes or goes or an object is freed
    uint64_t objectsFreed_ = 0;      // counts frees, so a walk of the objects notices one
    // Components attached whose start hook has not run (nor will, for those destroyed): while there
    // are none, the frame's walk for start hooks is left out.
    size_t unstarted_ = 0;
    std::unordered_map<const void*, std::shared_ptr<void>> states_;

    std::list<RoutineEntry> routines_;
    uint64_t nextRoutineId_ = 1;

    mutable std::mutex messageMutex_;
    std::deque<Message> messages_;
};

}  // namespace engine
