// The pet's behaviour on the running main scene: feeding end to end, taps, pellet choice, the
// animation rules and the decisions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/backends/headless/RecordingAudio.h"
#include "engine/render/Render.h"
#include "sim/AppManager.h"
#include "sim/Food.h"
#include "sim/FoodManager.h"
#include "sim/PetLook.h"
#include "sim/Player.h"
#include "support/GameFixture.h"
#include "ui/ButtonManager.h"

namespace {

// Each test starts from the same running scene: SetUp stores the preferences, boots the default
// scene and runs one frame before the body begins. A test then poses the pet with idleAt, causes
// something through tapAt, dropPelletAt or a direct call on the pet, and reads the pet's public
// fields either at once or after stepping frames. Checks made before any step see exactly what the
// call left behind, while later ones also include the pet's own update.
struct PetScene : ::testing::Test {
    GameFixture fx;
    // Has to stay declared after fx, because members are built in declaration order and this
    // initialiser calls fx.world(). Destruction runs in reverse, so the scope ends while the world
    // still exists.
    engine::WorldScope running{fx.world()};
    void SetUp() override {
        fx.prefs().setInt("firstBootFlag", 1);
        fx.prefs().setInt("playerType", 1);
        // A known starting hunger lets a test predict the gauge: one pellet adds ten points, so 50
        // becomes the 60% checked after feeding. It is stored before startIn so the scene finds it
        // when it boots.
        fx.prefs().setInt("hungryParam", 50);
        fx.startIn("default");
        fx.step();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
        // a scene that has not settled.
        ASSERT_EQ(fx.find<AppManager>()->state(), STATE::NORMAL);
    }
    Player& pet() { return *fx.find<Player>(); }
    FoodManager& food() { return *fx.find<FoodManager>(); }

    // A tap at a world point as the screen reports it: pressed and released this frame.
    void tapAt(float x, float y) {
        engine::Vec2 screen = engine::Camera::main(fx.world())->worldToScreen({x, y, 0});
        fx.app().input().pointerDown(screen);
        fx.app().input().pointerUp(screen);
        // Called directly instead of through fx.step(), so the pet reacts without a frame of its
        // own update mixed in. It must come before endFrame, while the press and release still
        // belong to the current frame.
        pet().OnUserTap();
        fx.app().input().endFrame();
    }
    int tapEffects() {
        int n = 0;
        // A destroyed object stays in the world's list until the end of the frame, so those
        // already marked are left out of the count.
        for (auto& o : fx.world().objects()) n += o->name() == "TapEffect" && !o->destroyPending();
        return n;
    }
    // The pet stands still and awake at (x, y), facing left.
    void idleAt(float x, float y) {
        Player& p = pet();
        p.transform().localPosition = {x, y, 0};
        // No line here clears isSleeping or isRolling; a pet left asleep or curled by an earlier
        // step relies on SetPlayerAnimation to drop those flags as the animation changes.
        p.SetPlayerAnimation("Wait");
        p.isMoving = p.isMoveToTapPos = p.isFoodEatEndWait = false;
        // Random pauses are 3 to 8, so a timer of 100 keeps the pet from making a decision of its
        // own in the middle of a test.
        p.moveTimer = 100;
    }
    // Puts a pellet at a chosen point without going through the food button. Instantiating it is
    // not enough: AddCurrentFood enters it in the list that the food manager reports and the pet
    // picks from. The world owns the object, so the reference is good only until the pellet is
    // eaten.
    engine::Object& dropPelletAt(float x, float y) {
        engine::Object* pellet = fx.world().instantiate("Prefab/Food");
        pellet->transform().localPosition = {x, y, 0};
        food().AddCurrentFood(*pellet);
        return *pellet;
    }
};

// Counts over the whole recording since the fixture started, so a test compares running totals,
// not new sounds. When several events match, pitch receives the last one's; with no match it is
// left untouched, which is why the caller starts it at 0.
int oneShots(GameFixture& fx, const std::string& clip, float* pitch = nullptr) {
    int n = 0;
    for (auto& e : fx.audio().events())
        if (e.what == "oneshot" && e.clip == clip) {
            ++n;
            if (pitch) *pitch = e.pitch;
        }
    return n;
}

}  // namespace

TEST_F(PetScene, FeedingDropsAPelletThatThePetDashesToAndEats) {
    idleAt(0, -1);
    fx.find<ButtonManager>()->OnButtonInput("food");
    ASSERT_EQ(food().GetFoodObjList().size(), 1u);
    engine::Object* pellet = food().GetFoodObjList().front();
    EXPECT_EQ(pellet->name(), "food");
    EXPECT_FLOAT_EQ(pellet->transform().position().y, 6.0f);
    EXPECT_LE(std::fabs(pellet->transform().position().x), 2.2f);
    EXPECT_EQ(pellet->transform().localScale, pet().transform().localScale);
    fx.step();
    EXPECT_EQ(pet().currentAnimName, "Dash");
    EXPECT_TRUE(pet().isMoveToFood);
    // The limit is in frames of a sixtieth of a second, so 60 * 20 allows twenty seconds for the
    // pellet and the pet to meet.
    ASSERT_TRUE(fx.runUntil([&] { return !food().IsFoodExist(); }, 60 * 20));
    EXPECT_EQ(pet().currentAnimName, "Eat");
    EXPECT_EQ(food().foodText->text, "60%");
    EXPECT_TRUE(pet().isFoodEatEndWait);
    // The bite is heard at once; the pet's two sounds come 0.1 s and 3 s after it, at pitch 1.5.
    EXPECT_EQ(oneShots(fx, "bite"), 1);
    // Checked before time moves on, which proves that the sound is delayed. The advances then add
    // up to 0.2, 3.1 and 3.7 s after the bite, each just past the 0.1, 3 and 3.625 s marks.
    EXPECT_EQ(oneShots(fx, "eat"), 0);
    fx.advance(0.2);
    float pitch = 0;
    EXPECT_EQ(oneShots(fx, "eat", &pitch), 1);
    EXPECT_FLOAT_EQ(pitch, 1.5f);
    fx.advance(2.9);
    EXPECT_EQ(oneShots(fx, "swallowing"), 1);
    fx.advance(0.6);  // 3.625 s after the bite the pet decides again
    EXPECT_FALSE(pet().isFoodEatEndWait);
    EXPECT_NE(pet().currentAnimName, "Eat");
}

TEST_F(PetScene, WithMusicOffThePetsOwnSoundsAreSilentAndOnlyTheBiteIsHeard) {
    fx.prefs().setInt("CURRENT_BGM_INDEX_SAVE_KEY", 2);
    dropPelletAt(0, 0);
    ASSERT_TRUE(fx.runUntil([&] { return !food().IsFoodExist(); }, 60 * 20));
    // Runs past the 3 s mark of the later sound, so a zero count means silence and not a sound
    // still to come.
    fx.advance(4);
    EXPECT_EQ(oneShots(fx, "eat") + oneShots(fx, "swallowing"), 0);
    EXPECT_EQ(oneShots(fx, "bite"), 1);
}

TEST_F(PetScene, TheNearestPelletToTheMouthIsChosenAndTiesKeepTheFirstDropped) {
    idleAt(0, 0);
    engine::Vec3 mouth = pet().mousePosObj()->transform().position();
    engine::Object& far = dropPelletAt(mouth.x + 2, mouth.y);
    engine::Object& first = dropPelletAt(mouth.x - 1, mouth.y);
    dropPelletAt(mouth.x + 1, mouth.y);  // as near as `first`
    (void)far;
    // The pellets lie 2, 1 and 1 from the mouth in drop order. A comparison that let an equal
    // distance replace the current choice would pick the third and send the pet right instead of
    // left.
    pet().StartMoveToFood();
    engine::Vec3 target = first.transform().position();
    EXPECT_FALSE(pet().isFlip);
    // Read again after the call, since turning round would move the mouth to the other side of the
    // body. The goal is the body's position plus the gap from mouth to pellet, so the mouth and
    // not the centre arrives there: with the body at x 0 and the pellet 1 left of the mouth, the
    // goal is x -1.
    engine::Vec3 mouthNow = pet().mousePosObj()->transform().position();
    engine::Vec3 body = pet().transform().position();
    EXPECT_NEAR(pet().goalPos.x, body.x - mouthNow.x + target.x, 1e-5);
    EXPECT_NEAR(pet().goalPos.y, body.y - mouthNow.y + target.y, 1e-5);
}

TEST_F(PetScene, TapsWhileCurledAsleepOrWithFoodOnlySpawnTheEffect) {
    idleAt(0, 0);
    pet().StartSleep();
    tapAt(0, 0);
    EXPECT_EQ(tapEffects(), 1);
    EXPECT_EQ(pet().currentAnimName, "Sleep");
    EXPECT_FALSE(pet().isMoveToTapPos);

    idleAt(0, 0);
    pet().StartRoll();
    tapAt(1.5f, 1.5f);
    EXPECT_EQ(pet().currentAnimName, "Hikkomi");
    EXPECT_FALSE(pet().isMoveToTapPos);

    idleAt(0, 0);
    dropPelletAt(2, 2);
    tapAt(-2, -2);
    EXPECT_FALSE(pet().isMoveToTapPos);
    // tapAt runs no frame, so the pet has not yet noticed the pellet; one step lets it choose
    // food. The three effects from the three taps are still alive here because hardly any time has
    // passed.
    fx.step();
    EXPECT_TRUE(pet().isMoveToFood);
    EXPECT_EQ(tapEffects(), 3);
    fx.advance(0.6);
    EXPECT_EQ(tapEffects(), 0);  // each effect removes itself
}

TEST_F(PetScene, ATapOnThePetCurlsItUpOrMakesItAffectionate) {
    idleAt(0.5f, 0.5f);
    tapAt(0.5f, 0.5f);
    // Either reaction may be drawn at random, so both are accepted; the timer is read before a
    // step can count it down, so its range holds exactly.
    EXPECT_TRUE(pet().currentAnimName == "Hikkomi" || pet().currentAnimName == "Amae")
        << pet().currentAnimName;
    EXPECT_FALSE(pet().isMoving);
    EXPECT_FALSE(pet().isMoveToTapPos);
    EXPECT_GE(pet().moveTimer, 3.0f);
    EXPECT_LE(pet().moveTimer, 8.0f);
}

TEST_F(PetScene, ATapOutsideTheHomeSendsThePetToTheNearestPointOfIt) {
    idleAt(0, 0);
    tapAt(2.8f, -4.6f);
    EXPECT_TRUE(pet().isMoveToTapPos);
    EXPECT_EQ(pet().currentAnimName, "Dash");
    // The nearest point where the pet, as drawn, still stands wholly inside the home (within the
    // span x -2.9..2.9, y -3.8..2.9 of the taps).
    PetLook::Range r = fx.find<PetLook>()->range();
    engine::Vec2 corner{std::min(2.8f, r.x1), std::max(-3.8f, r.y0)};
    EXPECT_FLOAT_EQ(pet().tapGoalPos.x, corner.x);
    EXPECT_FLOAT_EQ(pet().tapGoalPos.y, corner.y);
    EXPECT_TRUE(pet().isFlip);
    // The art faces left at a positive scale, so turning right shows as a negative x scale.
    EXPECT_LT(pet().transform().localScale.x, 0);  // facing right
    ASSERT_TRUE(fx.runUntil([&] { return !pet().isMoveToTapPos; }, 60 * 10));
    engine::Vec3 p = pet().transform().position();
    // Arrival counts from 0.1 away, so the pet may stop short of the exact corner.
    EXPECT_LE(engine::planarDistance(p, {corner.x, corner.y, 0}), 0.1f + 1e-5f);
    EXPECT_FLOAT_EQ(p.z, 0);
}

TEST_F(PetScene, TheHomesTapAreaDeliversScreenTapsToThePet) {
    idleAt(0, 0);
    engine::Vec2 screen = engine::Camera::main(fx.world())->worldToScreen({-2, 1, 0});
    fx.app().input().pointerDown(screen);
    fx.app().input().pointerUp(screen);
    // Unlike tapAt, nothing calls OnUserTap here: the frame itself has to carry the pointer to the
    // tap area and on to the pet. A single effect shows that the tap arrived once, and the point
    // is well clear of the pet so that it becomes a move.
    fx.step();
    EXPECT_TRUE(pet().isMoveToTapPos);
    EXPECT_NEAR(pet().tapPos.x, -2, 1e-3);
    EXPECT_NEAR(pet().tapPos.y, 1, 1e-3);
    EXPECT_EQ(tapEffects(), 1);
}

TEST_F(PetScene, AnAnimationIsTriggeredOnceAndCurlingUpTwiceIsIgnored) {
    engine::Animator* anim = pet().anim();
    ASSERT_NE(anim, nullptr);
    pet().SetPlayerAnimation("Kyoro2");
    int count = anim->triggerCount();
    pet().SetPlayerAnimation("Kyoro2");
    EXPECT_EQ(anim->triggerCount(), count);
    pet().SetPlayerAnimation("Hikkomi");
    EXPECT_TRUE(pet().isRolling);
    EXPECT_EQ(anim->state(), "Hikkomi");
    // Sleeping and curled up exclude each other: entering one animation has to clear the other's
    // flag.
    pet().SetPlayerAnimation("Sleep");
    EXPECT_TRUE(pet().isSleeping);
    EXPECT_FALSE(pet().isRolling);
    pet().SetPlayerAnimation("Walk");
    EXPECT_FALSE(pet().isSleeping);
}

TEST_F(PetScene, ACurledUpPetWakesInsteadOfWalking) {
    idleAt(0, 0);
    pet().StartRoll();
    pet().StartMoveRandom();
    EXPECT_EQ(pet().currentAnimName, "Mezame");
    EXPECT_FALSE(pet().isMoving);
    EXPECT_FALSE(pet().isRolling);
    EXPECT_GE(pet().moveTimer, 3.0f);
    EXPECT_LE(pet().moveTimer, 8.0f);
    // Awake, the next random move is a walk to a goal further away across than up or down.
    for (int i = 0; i < 50; ++i) {
        // Goals are random, hence the fifty rounds. Returning to the origin each time makes the
        // goal's coordinates equal to the distances across and up or down.
        idleAt(0, 0);
        pet().StartMoveRandom();
        EXPECT_EQ(pet().currentAnimName, "Walk");
        EXPECT_TRUE(pet().isMoving);
        EXPECT_GE(std::fabs(pet().goalPos.x), std::fabs(pet().goalPos.y));
        EXPECT_FLOAT_EQ(pet().goalPos.z, -0.1f);
    }
}

TEST_F(PetScene, AWalkEndsOnItsGoalAndThePetGoesBackToDeciding) {
    idleAt(0, 0);
    pet().SetPlayerAnimation("Walk");
    pet().isMoving = true;
    // Set by hand to fix the distance. Still moving after 0.5 s means slower than 0.6 units a
    // second; the 120 frames that follow leave two more seconds to finish.
    pet().goalPos = {0.3f, 0, -0.1f};
    fx.advance(0.5);
    EXPECT_TRUE(pet().isMoving);
    ASSERT_TRUE(fx.runUntil([&] { return !pet().isMoving; }, 120));
    EXPECT_NEAR(pet().transform().position().x, 0.3f, 1e-5);
    // A little under the shortest pause of 3, because the timer may already have been counted down
    // by a frame.
    EXPECT_GE(pet().moveTimer, 2.9f);
}
