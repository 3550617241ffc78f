// Routines: the awaitables, and stopping with their object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"

using namespace engine;

namespace {

// Each routine writes a line when it resumes, mostly with the frame number, so the tests can read
// from the log both the order and the exact frame.
struct Runner : Component {
    std::vector<std::string> log;
    std::shared_ptr<bool> flag = std::make_shared<bool>(false);

    Routine gameWait(double s) {
        // Stands before the first wait, so it shows that the body starts inside startRoutine and
        // not at the next frame.
        log.push_back("begin");
        co_await seconds(s);
        log.push_back("game:" + std::to_string(world().time().frameCount));
    }
    Routine realWait(double s) {
        co_await realSeconds(s);
        log.push_back("real:" + std::to_string(world().time().frameCount));
    }
    Routine frames() {
        co_await nextFrame();
        log.push_back("next:" + std::to_string(world().time().frameCount));
        co_await endOfFrame();
        log.push_back("eof:" + std::to_string(world().time().frameCount));
    }
    Routine waitUntil() {
        co_await until([this] { return *flag; });
        log.push_back("until");
    }
    Routine forever() {
        // Has no end of its own, so when the ticks cease it is because something stopped the
        // routine.
        for (;;) {
            co_await nextFrame();
            log.push_back("tick");
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    // The order of these members matters: obj is made from world, and r from obj.
    World world{WorldServices{}};
    Object& obj = world.createObject("runner");
    Runner& r = obj.addComponent<Runner>();
    void frames(int n) {
        // Every frame lasts a tenth of a second, the figure behind all the frame numbers expected
        // below.
        for (int i = 0; i < n; ++i) world.step(0.1);
    }
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    r.startRoutine(r.gameWait(0.25));
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(r.log[0], "begin");
    // Two frames make 0.2 s, still short of 0.25, so the routine must not have gone on yet.
    frames(2);
    EXPECT_EQ(r.log.size(), 1u);
    frames(1);  // 0.3 s of game time >= 0.25
    ASSERT_EQ(r.log.size(), 2u);
    EXPECT_EQ(r.log[1], "game:3");
    EXPECT_EQ(world.runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, GameSecondWaitsStopAtTimeScaleZeroWhileRealSecondWaitsGoOn) {
    world.setTimeScale(0);
    r.startRoutine(r.gameWait(0.15));
    r.startRoutine(r.realWait(0.15));
    frames(5);
    // The two lines are "begin" from the game wait and "real:2" from the other, which passed 0.15
    // s in its second frame.
    EXPECT_EQ(r.log.size(), 2u) << "only the real-time wait finished";
    EXPECT_EQ(r.log.back(), "real:2");
    world.setTimeScale(1);
    frames(2);
    // Five frames at scale 0 added no game time. Counting begins with frame 6, and frame 7 brings
    // it to 0.2 s, past 0.15.
    EXPECT_EQ(r.log.back(), "game:7");
}

TEST_F(RoutineTest, NextFrameAndEndOfFrameResumeInTheirPhases) {
    std::vector<std::string> order;
    // The hook writes to the same log as the routine, so one list shows the drawing between the
    // two resumptions.
    world.drawHook = [&](World&) { r.log.push_back("draw"); };
    r.startRoutine(r.frames());
    frames(1);
    ASSERT_GE(r.log.size(), 3u);
    EXPECT_EQ(r.log[0], "next:1");
    EXPECT_EQ(r.log[1], "draw");
    EXPECT_EQ(r.log[2], "eof:1") << "end of frame comes after drawing, in the same frame";
}

TEST_F(RoutineTest, UntilChecksItsPredicateEachFrame) {
    r.startRoutine(r.waitUntil());
    frames(3);
    EXPECT_TRUE(r.log.empty());
    *r.flag = true;
    frames(1);
    ASSERT_EQ(r.log.size(), 1u);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivatedAndNeverResumes) {
    r.startRoutine(r.forever());
    frames(2);
    // One tick per frame: the first wait, entered when the routine started, already ends in frame
    // 1.
    EXPECT_EQ(r.log.size(), 2u);
    obj.setActive(false);
    frames(3);
    EXPECT_EQ(r.log.size(), 2u);
    obj.setActive(true);
    frames(2);
    EXPECT_EQ(r.log.size(), 2u) << "reactivation does not revive a stopped routine";
    EXPECT_EQ(world.runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDestroyed) {
    r.startRoutine(r.forever());
    // A wait of 100 s would take about a thousand frames here, so it cannot have finished by
    // itself when the count reaches 0.
    r.startRoutine(r.realWait(100));
    frames(1);
    EXPECT_EQ(world.runningRoutineCount(), 2u);
    world.destroy(obj);
    frames(3);
    // Only the world is asked from here on, because obj and r refer to what has been destroyed.
    EXPECT_EQ(world.runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StopRoutineEndsOnlyThatOne) {
    auto h = r.startRoutine(r.forever());
    r.startRoutine(r.waitUntil());
    r.stopRoutine(h);
    // The stopped routine would have logged two ticks by now. The other still waits for a flag
    // that nobody sets, so it remains as the one running.
    frames(2);
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(world.runningRoutineCount(), 1u);
}

TEST_F(RoutineTest, AnInactiveObjectCannotStartARoutine) {
    obj.setActive(false);
    auto h = r.startRoutine(r.forever());
    // The refusal shows in the handle, which tests as false, so a caller can tell that nothing was
    // started.
    EXPECT_FALSE(h);
}

TEST_F(RoutineTest, SignalWaitResumesWhenTheCallbackSetsIt) {
    struct Waiter : Component {
        // Shared between the routine and whoever sets it, so the value stays valid for both
        // whichever lets go first.
        std::shared_ptr<bool> sig = std::make_shared<bool>(false);
        bool done = false;
        Routine run() {
            co_await waitSignal(sig);
            done = true;
        }
    };
    auto& w = obj.addComponent<Waiter>();
    w.startRoutine(w.run());
    frames(2);
    EXPECT_FALSE(w.done);
    *w.sig = true;
    frames(1);
    EXPECT_TRUE(w.done);
}

}  // namespace
