// The engine's world: hook order, scenes, kept objects, deferred destruction, messages, templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/World.h"

using namespace engine;

namespace {

// One log for the whole program, written by Probe as "hook:tag" in the order the hooks ran. It
// outlives each test and each world, so a test that reads it has to start from an empty log.
std::vector<std::string> g_events;

// Logs its hooks under its tag, except update, which is only counted so that frames don't fill the
// log. Tags should differ within a test, because indexOf finds just the first entry with a given
// text.
struct Probe : Component {
    explicit Probe(std::string name) : tag(std::move(name)) {}
    std::string tag;
    void awake() override { g_events.push_back("awake:" + tag); }
    void start() override { g_events.push_back("start:" + tag); }
    void update() override { ++updates; }
    void onEnable() override { g_events.push_back("enable:" + tag); }
    void onDisable() override { g_events.push_back("disable:" + tag); }
    void onDestroy() override { g_events.push_back("destroy:" + tag); }
    void onPause(bool p) override { g_events.push_back(std::string(p ? "pause:" : "resume:") + tag); }
    int updates = 0;
};

// Finds its partner at creation, as the game's components do; the partner's own creation hook may
// not have run yet.
struct Seeker : Component {
    void awake() override { partnerFoundAtAwake = world().find<Probe>() != nullptr; }
    void start() override {
        auto* p = world().find<Probe>();
        partnerStartedBeforeMe = p && p->started();
    }
    bool partnerFoundAtAwake = false;
    bool partnerStartedBeforeMe = false;
};

// An interface a component implements, found by type like a component.
struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string greeting() const = 0;
};
// Greeter is no Component, so finding one by type has to cross from the component to its other
// base and answer a pointer to that part of the object.
struct Friendly : Component, Greeter {
    std::string greeting() const override { return "hello"; }
};

// Loads the next scene from its update, as a scene switch between frames would, freeing the other
// objects while the world is still walking them.
struct Loader : Component {
    void update() override {
        // The field is set after the load returns, so the object holding this component must
        // survive the load. The test that uses it therefore marks that object as kept; otherwise
        // the next line would write to freed memory.
        if (!loaded) world().loadSceneNow("next");
        loaded = true;
    }
    bool loaded = false;
};

// Position of the first entry equal to `e`. A missing entry gives the largest size_t, so in
// EXPECT_LT it fails as the left side but passes as the right one; presence is checked by
// comparing with -1.
size_t indexOf(const std::string& e) {
    for (size_t i = 0; i < g_events.size(); ++i)
        if (g_events[i] == e) return i;
    return static_cast<size_t>(-1);
}

// GoogleTest builds a new fixture for each test, so `world` starts empty every time, while the
// global log has to be cleared by hand. Hooks run by the last world's teardown are wiped here too.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    World world{WorldServices{}};
    void frame() { world.step(1.0 / 60.0); }
};

// Both creation orders run in a world of their own. The log is cleared on each pass, or indexOf
// would find the first pass's entries during the second.
TEST_F(WorldTest, EveryCreationHookOfASceneRunsBeforeAnyStartHookInEitherOrder) {
    for (bool seekerFirst : {true, false}) {
        g_events.clear();
        World w{WorldServices{}};
        w.registerScene("s", [seekerFirst](World& wd) {
            if (seekerFirst) wd.createObject("seeker").addComponent<Seeker>();
            wd.createObject("a").addComponent<Probe>("a");
            wd.createObject("b").addComponent<Probe>("b");
            if (!seekerFirst) wd.createObject("seeker").addComponent<Seeker>();
        });
        w.loadSceneNow("s");
        w.step(1.0 / 60.0);
        // The later awake against the earlier start covers all four pairs in one comparison.
        // Taking the maximum also means that one missing awake turns lastAwake into -1, which the
        // assertion below catches.
        size_t lastAwake = std::max(indexOf("awake:a"), indexOf("awake:b"));
        size_t firstStart = std::min(indexOf("start:a"), indexOf("start:b"));
        ASSERT_NE(lastAwake, static_cast<size_t>(-1));
        EXPECT_LT(lastAwake, firstStart) << "seeker first: " << seekerFirst;
        auto* seeker = w.find<Seeker>();
        ASSERT_NE(seeker, nullptr);
        // With the seeker first, the probe's object is made after it. It can be found at awake
        // only if the scene's whole build function has run before the first awake hook.
        EXPECT_TRUE(seeker->partnerFoundAtAwake) << "seeker first: " << seekerFirst;
        EXPECT_TRUE(seeker->started());
    }
}

// Loading a scene does not start its components; the next step does. Start and the first update
// share that frame, so the count is 1 after one frame, not 0.
TEST_F(WorldTest, StartRunsBeforeTheFirstUpdateAndUpdatesFollowEachFrame) {
    world.registerScene("s", [](World& w) { w.createObject("a").addComponent<Probe>("a"); });
    world.loadSceneNow("s");
    auto* p = world.find<Probe>();
    EXPECT_FALSE(p->started());
    frame();
    EXPECT_TRUE(p->started());
    EXPECT_EQ(p->updates, 1);
    frame();
    EXPECT_EQ(p->updates, 2);
}

TEST_F(WorldTest, DestructionIsDeferredToTheEndOfTheFrame) {
    struct Destroyer : Component {
        // A handle and not a pointer, because the object is freed at the end of the frame. From
        // then on get() answers null, and update does nothing in later frames.
        Handle<Object> victim;
        bool sawVictimAfterDestroy = false;
        void update() override {
            if (auto* v = victim.get()) {
                world().destroy(*v);
                // Still there for the rest of this frame, but no longer found.
                sawVictimAfterDestroy = victim.get() != nullptr && v->destroyPending();
            }
        }
    };
    world.registerScene("s", [](World& w) {
        auto& victim = w.createObject("victim");
        victim.addComponent<Probe>("v");
        // The child is never destroyed by name: it must go because its parent does, and its probe
        // shows that its destroy hook runs as well.
        w.createObject("child", &victim.transform()).addComponent<Probe>("c");
        w.createObject("killer").addComponent<Destroyer>().victim = victim.handle();
    });
    world.loadSceneNow("s");
    frame();  // starts, then the destroyer's update requests the destruction
    auto* killer = world.find<Destroyer>();
    EXPECT_TRUE(killer->sawVictimAfterDestroy);
    EXPECT_EQ(world.findObject("victim"), nullptr);
    EXPECT_FALSE(killer->victim) << "gone after the end of the frame";
    EXPECT_EQ(world.findObject("child", true), nullptr) << "children go with their parent";
    EXPECT_LT(indexOf("disable:v"), indexOf("destroy:v"));
    EXPECT_NE(indexOf("destroy:c"), static_cast<size_t>(-1));
}

TEST_F(WorldTest, ReloadMakesFreshComponentsWhileKeptObjectsSurvive) {
    world.registerScene("main", [](World& w) { w.createObject("scene-thing").addComponent<Probe>("scene"); });
    world.loadSceneNow("main");
    auto& keeper = world.createObject("keeper");
    keeper.addComponent<Probe>("kept");
    world.keepAcrossLoads(keeper);
    frame();
    auto* before = world.findObject("scene-thing")->getComponent<Probe>();
    // Handles are taken before the reload since `before` would dangle after it. A handle can still
    // be asked afterwards and tells whether its component is alive.
    auto beforeHandle = handleOf(before);
    auto keptHandle = handleOf(keeper.getComponent<Probe>());

    world.loadScene(world.activeScene().buildIndex);  // reload by build index, at the end of the frame
    EXPECT_TRUE(beforeHandle) << "a load takes effect at the end of the frame";
    frame();
    EXPECT_FALSE(beforeHandle) << "the old scene's component is gone";
    auto* after = world.find<Probe>();
    ASSERT_NE(world.findObject("scene-thing"), nullptr);
    EXPECT_NE(handleOf(world.findObject("scene-thing")->getComponent<Probe>()).get(), nullptr);
    EXPECT_TRUE(keptHandle) << "kept object survives";
    EXPECT_TRUE(keptHandle->started());
    (void)after;
    // The reload took place at the end of the previous frame, after that frame's starts, so the
    // fresh component needs one more frame before it counts as started.
    frame();
    EXPECT_TRUE(world.findObject("scene-thing")->getComponent<Probe>()->started())
        << "fresh component starts again";
    EXPECT_EQ(world.activeScene().name, "main");
}

// Build indices follow the order of registration from 0, so "a" is 0 and "b" is 1. An additive
// load adds a scene without making it the active one.
TEST_F(WorldTest, AdditiveLoadKeepsTheActiveSceneAndSingleLoadReplacesAll) {
    int a = world.registerScene("a", [](World& w) { w.createObject("in-a"); });
    world.registerScene("b", [](World& w) { w.createObject("in-b"); });
    EXPECT_EQ(a, 0);
    EXPECT_EQ(world.buildIndexOf("b"), 1);
    world.loadSceneNow("a");
    world.loadSceneNow("b", LoadMode::Additive);
    ASSERT_EQ(world.loadedScenes().size(), 2u);
    EXPECT_EQ(world.activeScene().name, "a");
    EXPECT_NE(world.findObject("in-a"), nullptr);
    EXPECT_NE(world.findObject("in-b"), nullptr);
    // Two scenes are loaded here, one of them an earlier "b". The single load frees both and
    // builds "b" anew, which leaves one scene and not two.
    world.loadSceneNow("b");
    EXPECT_EQ(world.loadedScenes().size(), 1u);
    EXPECT_EQ(world.findObject("in-a"), nullptr);
}

TEST_F(WorldTest, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    world.registerScene("boot", [](World&) {});
    world.registerScene("target", [](World& w) { w.createObject("loaded"); });
    world.loadSceneNow("boot");
    world.asyncLoadFrames = 4;
    // Index 1 is "target", the second scene registered. Activation is held back before the first
    // frame, so the load can't complete during the loop.
    auto op = world.loadSceneAsync(1);
    op->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
        frame();
        seen.push_back(op->progress());
    }
    // One of four load frames gives a quarter of the 0.9 that loading may reach: 0.9 / 4 = 0.225.
    // Eight frames are twice what the load needs, so the last value shows that progress waits at
    // 0.9 without passing it.
    EXPECT_FLOAT_EQ(seen[0], 0.225f);
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(world.findObject("loaded"), nullptr);
    // Nothing is left but the activation, so a single frame has to finish the operation, build the
    // scene and make it the active one.
    op->allowSceneActivation = true;
    frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_NE(world.findObject("loaded"), nullptr);
    EXPECT_EQ(world.activeScene().name, "target");
}

// Searches pass over inactive objects unless the extra `true` argument asks for them too. The
// objects are made straight in the world, with no scene loaded.
TEST_F(WorldTest, FindsByTypeAndByNameOnlyAmongActiveObjects) {
    auto& a = world.createObject("alpha");
    a.addComponent<Probe>("a");
    auto& b = world.createObject("beta");
    b.addComponent<Seeker>();
    EXPECT_EQ(world.find<Seeker>(), b.getComponent<Seeker>());
    EXPECT_EQ(world.findObject("alpha"), &a);
    a.setActive(false);
    EXPECT_EQ(world.find<Probe>(), nullptr);
    EXPECT_EQ(world.findObject("alpha"), nullptr);
    EXPECT_EQ(world.findObject("alpha", true), &a);
    EXPECT_EQ(world.findAll<Probe>(true).size(), 1u);
}

TEST_F(WorldTest, LookupsByTypeFollowComponentsAndObjectsThatComeAndGo) {
    Object& a = world.createObject("a");
    Object& b = world.createObject("b");
    // Asked for before there is any: the answer must not stick.
    EXPECT_EQ(a.getComponent<Probe>(), nullptr);
    EXPECT_EQ(world.find<Probe>(), nullptr);
    // b gets its probe before a does, yet findAll must list a's first: the order is that of the
    // objects, not of the moments their components were added.
    auto& pb = b.addComponent<Probe>("b");
    auto& pa1 = a.addComponent<Probe>("a1");
    a.addComponent<Friendly>();
    auto& pa2 = a.addComponent<Probe>("a2");
    EXPECT_EQ(a.getComponent<Probe>(), &pa1);
    EXPECT_EQ(a.getComponents<Probe>(), (std::vector<Probe*>{&pa1, &pa2}));
    ASSERT_NE(a.getComponent<Greeter>(), nullptr);
    EXPECT_EQ(a.getComponent<Greeter>()->greeting(), "hello");
    EXPECT_EQ(world.findAll<Probe>(), (std::vector<Probe*>{&pa1, &pa2, &pb}))
        << "objects in order, then components";
    // Deactivating removes nothing: with `true` all three probes are still listed, and once a is
    // active again find goes back to pa1, the first in order.
    a.setActive(false);
    EXPECT_EQ(world.find<Probe>(), &pb);
    EXPECT_EQ(world.findAll<Probe>(true).size(), 3u);
    a.setActive(true);
    EXPECT_EQ(world.find<Probe>(), &pa1);

    // Only this component is destroyed, not its object. The lookups must move on to pa2 and still
    // find the Friendly that sat between the two probes.
    world.destroy(pa1);
    frame();
    EXPECT_EQ(a.getComponent<Probe>(), &pa2);
    EXPECT_EQ(a.getComponent<Greeter>()->greeting(), "hello");
    EXPECT_EQ(world.findAll<Probe>(), (std::vector<Probe*>{&pa2, &pb}));
    // The whole object goes this time, and with it the world's only Greeter, so a lookup by
    // interface must also forget its earlier answer.
    world.destroy(a);
    frame();
    EXPECT_EQ(world.findAll<Probe>(), (std::vector<Probe*>{&pb}));
    EXPECT_EQ(world.find<Greeter>(), nullptr);

    // More components than the quick lookup keeps track of.
    Object& many = world.createObject("many");
    for (int i = 0; i < 70; ++i) many.addComponent<Probe>(std::to_string(i));
    // This is the 71st component of the object and its only Greeter, so the lookup has to reach
    // past all 70 probes to find it.
    auto& f = many.addComponent<Friendly>();
    EXPECT_EQ(many.getComponent<Greeter>(), &f);
    auto probes = many.getComponents<Probe>();
    ASSERT_EQ(probes.size(), 70u);
    EXPECT_EQ(probes.back()->tag, "69");
}

TEST_F(WorldTest, ComponentsAddedAfterEveryOtherStartedStillStart) {
    world.createObject("a").addComponent<Probe>("a");
    frame();
    // Every component has started by now, so a world that skips its start pass when nothing is
    // pending must notice this new one. It starts and updates once within the same frame.
    auto& later = world.createObject("b").addComponent<Probe>("b");
    frame();
    EXPECT_TRUE(later.started());
    EXPECT_EQ(later.updates, 1);
    // One that waits disabled, and one destroyed before its start, leave the count right.
    auto& waiting = world.createObject("c").addComponent<Probe>("c");
    waiting.setEnabled(false);
    Object& gone = world.createObject("d");
    gone.addComponent<Probe>("d");
    world.destroy(gone);
    frame();
    EXPECT_FALSE(waiting.started());
    waiting.setEnabled(true);
    frame();
    EXPECT_TRUE(waiting.started());
    // Checks the bookkeeping after both special cases: had either left the number of waiting
    // components too low, this one could be passed over and never start.
    auto& last = world.createObject("e").addComponent<Probe>("e");
    frame();
    EXPECT_TRUE(last.started());
}

TEST_F(WorldTest, ASceneLoadedDuringTheUpdatesEndsTheFreedObjectsUpdates) {
    world.registerScene("first", [](World& w) {
        // Made before "old", so that its update comes first and the load frees "old" while the
        // world's walk still has it ahead.
        Object& loader = w.createObject("loader");
        loader.addComponent<Loader>();
        w.keepAcrossLoads(loader);
        w.createObject("old").addComponent<Probe>("old");
    });
    world.registerScene("next", [](World& w) { w.createObject("new").addComponent<Probe>("new"); });
    world.loadSceneNow("first");
    frame();  // the loader's update frees "old" before the world reaches it
    // "old" is already destroyed when the frame ends, so the one probe left to find is that of the
    // new scene.
    auto* fresh = world.find<Probe>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->tag, "new");
    EXPECT_EQ(fresh->updates, 0) << "made after the updates began: it waits for the next frame";
    EXPECT_NE(indexOf("destroy:old"), static_cast<size_t>(-1));
    frame();
    EXPECT_EQ(fresh->updates, 1);
}

// No frame is run here: setActive itself calls the hooks, awake first and then enable. Adding a
// component to an inactive object therefore leaves it without its awake until the object is
// activated.
TEST_F(WorldTest, InactiveObjectsWaitWithTheirCreationHookUntilActivated) {
    auto& o = world.createObject("late");
    o.setActive(false);
    o.addComponent<Probe>("late");
    EXPECT_EQ(indexOf("awake:late"), static_cast<size_t>(-1));
    o.setActive(true);
    EXPECT_NE(indexOf("awake:late"), static_cast<size_t>(-1));
    EXPECT_LT(indexOf("awake:late"), indexOf("enable:late"));
    o.setActive(false);
    EXPECT_NE(indexOf("disable:late"), static_cast<size_t>(-1));
}

TEST_F(WorldTest, TemplatesAreInstantiatedUnderAParentKeepingTheirLocalPlacement) {
    Resources& res = world.resources();
    // The function builds the object tree in the world it is given and returns the root, which
    // instantiate then places under the requested parent.
    res.registerTemplate("Prefab/Thing", [](World& w) {
        auto& root = w.createObject("thing");
        root.transform().localPosition = {1, 2, 0};
        root.transform().localScale = {0.5f, 0.5f, 1};
        w.createObject("part", &root.transform()).addComponent<Probe>("part");
        return &root;
    });
    auto& parent = world.createObject("Canvas");
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().localScale = {2, 2, 1};
    Object* copy = world.instantiate("Prefab/Thing", &parent.transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().parent(), &parent.transform());
    EXPECT_EQ(copy->transform().localPosition, (Vec3{1, 2, 0}));
    // The local position stays (1, 2, 0) while the world position follows the parent: 10 + 2 * 1 =
    // 12 and 0 + 2 * 2 = 4. Keeping the world position instead would have changed the local one.
    EXPECT_EQ(copy->transform().position(), (Vec3{12, 4, 0}));
    EXPECT_NE(indexOf("awake:part"), static_cast<size_t>(-1));
    EXPECT_EQ(world.instantiate("Prefab/Missing"), nullptr);
}

TEST_F(WorldTest, TextMessagesReachTheNamedObjectsMethodBetweenFrames) {
    struct Receiver : Component {
        std::vector<std::string> got;
        void awake() override {
            // The handler is registered under the text that messages use as the method name, so
            // delivery matches this string and not a C++ member.
            onMessage("VideoCallBack", [this](const std::string& t) { got.push_back(t); });
        }
    };
    auto& o = world.createObject("ADManager");
    auto& r = o.addComponent<Receiver>();
    world.postMessage("ADManager", "VideoCallBack", "{\"adResult\":0}");
    // An unknown method and an unknown object: both messages are dropped without disturbing the
    // first, so exactly one text has arrived after the frame.
    world.postMessage("ADManager", "Unknown", "x");
    world.postMessage("Nobody", "VideoCallBack", "y");
    EXPECT_TRUE(r.got.empty()) << "queued messages wait for the next frame";
    frame();
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0], "{\"adResult\":0}");
    // Unlike postMessage, this delivers during the call, so the second text is there without
    // another frame, and the result tells that it was delivered.
    EXPECT_TRUE(world.sendMessage("ADManager", "VideoCallBack", "now"));
    EXPECT_EQ(r.got.size(), 2u);
}

TEST_F(WorldTest, PauseHookReachesEveryActiveComponent) {
    world.createObject("a").addComponent<Probe>("a");
    auto& off = world.createObject("off");
    off.addComponent<Probe>("off");
    off.setActive(false);
    // The hook runs inside this call, with no frame between pausing and resuming, so both entries
    // are in the log at once.
    world.setApplicationPaused(true);
    world.setApplicationPaused(false);
    EXPECT_NE(indexOf("pause:a"), static_cast<size_t>(-1));
    EXPECT_LT(indexOf("pause:a"), indexOf("resume:a"));
    EXPECT_EQ(indexOf("pause:off"), static_cast<size_t>(-1));
}

TEST_F(WorldTest, TransformsComposeThroughParents) {
    auto& parent = world.createObject("p");
    parent.transform().localPosition = {1, 1, 0};
    parent.transform().localEulerAngles = {0, 0, 90};
    parent.transform().localScale = {-1, 1, 1};
    auto& child = world.createObject("c", &parent.transform());
    child.transform().localPosition = {1, 0, 0};
    // Scale comes first, then rotation, then the parent's offset: (1, 0) is mirrored to (-1, 0),
    // turned by 90 degrees to (0, -1) and moved by (1, 1) to (1, 0). Rotating before mirroring
    // would give (1, 2).
    Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 0, 1e-5);
    // Setting a world position has to undo the parent's steps in reverse: (5, 5) less (1, 1) is
    // (4, 4), turned back (4, -4), unmirrored (-4, -4), which becomes the local position.
    child.transform().setPosition({5, 5, 0});
    Vec3 q = child.transform().position();
    EXPECT_NEAR(q.x, 5, 1e-4);
    EXPECT_NEAR(q.y, 5, 1e-4);
    // With `true` the world position is kept when the parent is dropped, so the local x changes
    // from -4 to 5.
    child.transform().setParent(nullptr, true);
    EXPECT_NEAR(child.transform().localPosition.x, 5, 1e-4);
}

}  // namespace

// Each world keeps its own singletons and per-world state; two worlds alive at once do not share.
TEST(WorldSingletons, EachWorldHasItsOwnOneOfAKindAndASecondIsRefused) {
    World first{WorldServices{}};
    World second{WorldServices{}};
    auto& a = first.createObject("a").addComponent<Probe>("a");
    auto& b = second.createObject("b").addComponent<Probe>("b");
    // Adding a component does not record it: the entry appears only once registerSingleton is
    // called.
    EXPECT_EQ(first.singleton<Probe>(), nullptr);
    EXPECT_TRUE(first.registerSingleton(a));
    EXPECT_TRUE(second.registerSingleton(b));
    EXPECT_EQ(first.singleton<Probe>(), &a);
    EXPECT_EQ(second.singleton<Probe>(), &b);
    EXPECT_TRUE(first.registerSingleton(a));  // the same one again is fine

#ifdef NDEBUG
    // A second live one of the kind is a fault: refused (and asserted on in a debug build).
    auto& other = first.createObject("other").addComponent<Probe>("other");
    EXPECT_FALSE(first.registerSingleton(other));
    EXPECT_EQ(first.singleton<Probe>(), &a);
    first.takeOverSingleton(other);  // for kinds whose newest creation hook takes over
    EXPECT_EQ(first.singleton<Probe>(), &other);
    // "a" was created earlier, so a plain scan would answer it. Getting `other` shows that the
    // recorded singleton takes precedence.
    EXPECT_EQ(first.find<Probe>(), &other);  // find answers the recorded one from the index
    first.destroy(other.object());
    first.step(0.016);
    EXPECT_EQ(first.singleton<Probe>(), nullptr);  // the entry lapses with its component
    EXPECT_EQ(first.find<Probe>(), &a);            // and find scans again
#endif

    // An inactive recorded singleton is not what find answers.
    b.object().setActive(false);
    EXPECT_EQ(second.find<Probe>(), nullptr);

    struct Counter {
        int n = 0;
    };
    // The value is made on first use and handed out by reference, so this write is seen by the
    // next call. The second world's own copy still has its default of 0.
    first.perWorld<Counter>().n = 3;
    EXPECT_EQ(first.perWorld<Counter>().n, 3);
    EXPECT_EQ(second.perWorld<Counter>().n, 0);
}

// The running world: each world sets itself around what it runs, scopes nest and put the previous
// world back, and asking with none running (or after the running one ended) stops the program with
// a line naming what was asked for.
namespace {
// Notes which world counts as running in each of its hooks and in its message handler, so that a
// test can compare the whole list with the world that owns the component.
struct SeesRunning : Component {
    std::vector<const World*> seen;
    void awake() override {
        look();
        onMessage("Look", [this](const std::string&) { look(); });
    }
    void start() override { look(); }
    void update() override { look(); }
    void onPause(bool) override { look(); }
    void onDestroy() override { look(); }
    void look() { seen.push_back(&World::running("the probe's world")); }
};
}  // namespace

TEST(RunningWorld, EachWorldRunsItsOwnHooksWhateverScopeIsSetAroundThem) {
    World first{WorldServices{}};
    World second{WorldServices{}};
    auto& a = first.createObject("a").addComponent<SeesRunning>();
    auto& b = second.createObject("b").addComponent<SeesRunning>();
    {
        // A scope set for the first world does not leak into the second's frames or hooks.
        WorldScope outer(first);
        second.step(0.016);
        second.setApplicationPaused(true);
        EXPECT_EQ(&World::running("test"), &first);
        first.step(0.016);
        EXPECT_EQ(&World::running("test"), &first);
    }
    // No scope is open at this point, so the world has to make itself the running one while it
    // delivers the message.
    second.sendMessage("b", "Look", "");
    for (const World* w : a.seen) EXPECT_EQ(w, &first);
    for (const World* w : b.seen) EXPECT_EQ(w, &second);
    EXPECT_EQ(a.seen.size(), 3u);  // awake, start, update
    EXPECT_EQ(b.seen.size(), 5u);  // awake, start, update, pause, message

    // Scopes nest and the previous world runs again when the inner one ends.
    WorldScope outer(first);
    {
        // Scopes close in reverse order of their creation, so the inner one puts `first` back
        // before the check after the block.
        WorldScope inner(second);
        EXPECT_EQ(&World::running("test"), &second);
    }
    EXPECT_EQ(&World::running("test"), &first);
}

TEST(RunningWorld, TeardownRunsInTheEndingWorld) {
    World kept{WorldServices{}};
    WorldScope outer(kept);
    // Declared before `doomed`, because the destroy hook writes into it while that world is being
    // torn down at the end of the block.
    std::vector<const World*> seen;
    const World* ending = nullptr;
    {
        World doomed{WorldServices{}};
        ending = &doomed;
        struct Report : Component {
            std::vector<const World*>* into = nullptr;
            void onDestroy() override { into->push_back(&World::running("teardown")); }
        };
        doomed.createObject("r").addComponent<Report>().into = &seen;
    }
    ASSERT_EQ(seen.size(), 1u);
    // `ending` points to a world that no longer exists; it is only compared as an address and must
    // not be dereferenced.
    EXPECT_EQ(seen[0], ending);
    EXPECT_EQ(&World::running("test"), &kept);
}

TEST(RunningWorldDeathTest, AskingOutsideEveryWorldOrAfterItEndedIsAFaultNamingTheCaller) {
    // In this style the child process starts the test program afresh and runs this test from its
    // beginning, instead of carrying on from a fork of the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(World::running("Widget::Instance()"),
                 "no game world is running: Widget::Instance\\(\\) was asked for outside");
    // The variant taking a type puts its name before the method. The leading .* allows for the
    // namespace, as SeesRunning sits in an unnamed one.
    EXPECT_DEATH(World::running(typeid(SeesRunning), "Instance()"),
                 "no game world is running: .*SeesRunning::Instance\\(\\)");
    // The scope outlives its world here, which must give a message of its own, different from the
    // one for no world at all. The program stops inside the call, before the scope's destructor is
    // reached.
    EXPECT_DEATH(
        {
            auto world = std::make_unique<World>(WorldServices{});
            WorldScope scope(*world);
            world.reset();
            World::running("Widget::Instance()");
        },
        "the game world that was running has ended: Widget::Instance\\(\\)");
}
