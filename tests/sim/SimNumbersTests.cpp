// The simulation's numbers on the running main scene: growth, day count and scale; hunger over
// time and feeding; water quality and dirt; the adoption moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/BinaryDate.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "sim/AppManager.h"
#include "sim/FoodManager.h"
#include "sim/GrowManager.h"
#include "sim/Player.h"
#include "sim/TimeManager.h"
#include "sim/WaterManager.h"
#include "support/GameFixture.h"
#include "support/StoredMoment.h"

namespace {

// A running game on the main scene, settled in NORMAL.
struct RunningGame : ::testing::Test {
    GameFixture fx;
    // Depends on fx being declared above it: members are initialised in declaration order and this
    // one needs the fixture's world. It is also destroyed first, before that world goes.
    engine::WorldScope running{fx.world()};
    void SetUp() override {
        fx.prefs().setInt("firstBootFlag", 1);
        fx.prefs().setInt("playerType", 1);
        // Stored before startIn so the game boots with a full gauge instead of the 70 that a
        // missing value reads as.
        fx.prefs().setInt("hungryParam", 100);
        fx.startIn("default");
        fx.step();
        ASSERT_EQ(fx.find<AppManager>()->state(), STATE::NORMAL);
    }
    GrowManager& grow() { return *fx.find<GrowManager>(); }
    FoodManager& food() { return *fx.find<FoodManager>(); }
    WaterManager& water() { return *fx.find<WaterManager>(); }
    Player& pet() { return *fx.find<Player>(); }
};

}  // namespace

// Each row sets the home level and the adoption moment, then refreshes once by hand. The day is
// the whole days passed plus one, so 86399 s is still day 1 and 86400 s is day 2. Size grows
// evenly from 1 by 5.5 a year: 364.99 days give 1 + 5.5 * 364.99 / 365 = 6.49985. Home level 1
// halves the drawn scale to 3.25 but leaves the centimetre text unchanged, and the button shows
// only in the row where the scale reaches 6.5.
TEST_F(RunningGame, GrowthGivesDaySizeTextScaleAndTheHomeButton) {
    struct Case {
        double elapsed;
        int poolLv;
        int day;
        const char* sizeText;
        float scale;
        bool button;
    };
    const Case cases[] = {
        {0, 0, 1, "5.000000cm", 1.0f, false},
        {86399, 0, 1, nullptr, 0, false},
        {86400, 0, 2, nullptr, 0, false},
        {364.99 * 86400, 0, 365, nullptr, 6.4998493f, false},
        {365.0 * 86400, 0, 366, "32.499999cm", 6.5f, true},
        {365.0 * 86400, 1, 366, "32.499999cm", 3.25f, false},
        {-2.0 * 86400, 0, -1, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        fx.prefs().setInt("poolLv", c.poolLv);
        storeMomentAgo(fx, "firstSaveDate", c.elapsed);
        grow()._updatePlayerSize();
        EXPECT_EQ(grow().getDay(), c.day);
        // A null text or a scale of 0 in a row means that the value is not checked there.
        if (c.sizeText) {
            EXPECT_EQ(grow().sizeText->text, c.sizeText);
        }
        if (c.scale > 0) {
            // The sign of x carries the direction the pet faces, so the size is compared without
            // it.
            EXPECT_FLOAT_EQ(std::fabs(pet().transform().localScale.x), c.scale);
        }
        EXPECT_EQ(grow().poolChangeButton->activeSelf(), c.button);
    }
    // Relies on the last row's moment still being stored: two days before adoption gives 1 - 5.5 *
    // 2 / 365, about 0.97.
    EXPECT_LT(grow()._getCurrentPlayerSize(), 1.0);  // the clock set back two days
    // The text is five centimetres per unit of size with commas between thousands, so 300 gives
    // 1,500.
    EXPECT_EQ(GrowManager::_getSizeText(300.0), "1,500.000000cm");
    EXPECT_EQ(GrowManager::_getSizeText(200000.0), "1,000,000.000000cm");
}

TEST_F(RunningGame, FacingRightNegatesOnlyTheFirstScaleComponent) {
    storeMomentAgo(fx, "firstSaveDate", 100 * 86400);
    pet().isFlip = true;
    // A hundred days give about 2.5, well above 1, so the y check cannot pass on an unscaled pet.
    // The refresh rewrites the whole scale and must apply isFlip again, or the pet would turn
    // round at each refresh.
    grow()._updatePlayerSize();
    engine::Vec3 s = pet().transform().localScale;
    EXPECT_LT(s.x, 0);
    EXPECT_GT(s.y, 1);
    EXPECT_FLOAT_EQ(-s.x, s.y);
    EXPECT_FLOAT_EQ(s.z, s.y);
}

TEST_F(RunningGame, TimedGrowthRefreshFollowsTheClockExceptWhileTheDieDialogIsOpen) {
    storeMomentAgo(fx, "firstSaveDate", 365.0 * 86400);
    fx.advance(0.6);
    EXPECT_FLOAT_EQ(std::fabs(pet().transform().localScale.x), 6.5f);
    fx.find<AppManager>()->setState(STATE::CANT_UPDATE_WAITING);
    std::string stamp = fx.prefs().getString("lastSaveDate");
    // Adoption moved to this moment would bring the scale back to 1 if a refresh ran, so a scale
    // still at 6.5 proves that none did. The unchanged lastSaveDate shows that the periodic stamp
    // is held as well.
    storeMomentAgo(fx, "firstSaveDate", 0);
    fx.skip(5);
    fx.advance(2);
    EXPECT_FLOAT_EQ(std::fabs(pet().transform().localScale.x), 6.5f);
    EXPECT_EQ(fx.prefs().getString("lastSaveDate"), stamp);
}

// The points lost are the whole multiples of 3456 s since the stamp: 3455 s loses none, 3456 s
// one, and 400000 s would lose 115, which stops at 0. When nothing is lost the stamp stays as it
// was, otherwise frequent reads would keep restarting the wait and hunger would never fall. A
// clock set back adds points, and the returned value may then pass 100 although the stored one may
// not.
TEST_F(RunningGame, HungerFallsAPointEvery3456SecondsAndIsStoredWhenItDrops) {
    struct Case {
        int stored;
        double elapsed;
        int value;
        bool restamped;
    };
    const Case cases[] = {
        {100, 3455, 100, false},       {100, 3456, 99, true}, {100, 400000, 0, true},
        {50, -2 * 3456.0, 52, true},  // clock set back: above the stored value, stored within 0..100
        {100, -2 * 3456.0, 102, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        fx.prefs().setInt("hungryParam", c.stored);
        storeMomentAgo(fx, "lastHungryParamUpdateDate", c.elapsed);
        // Taken after the moment is stored and before the call, because _getHungryParam itself may
        // write a new stamp.
        std::string before = fx.prefs().getString("lastHungryParamUpdateDate");
        EXPECT_EQ(food()._getHungryParam(), c.value);
        EXPECT_EQ(fx.prefs().getInt("hungryParam"), std::clamp(c.value, 0, 100));
        EXPECT_EQ(fx.prefs().getString("lastHungryParamUpdateDate") != before, c.restamped);
    }
    // Counts from the 100 that the last row left stored with a fresh stamp; fifty points take
    // 172800 s, two days.
    EXPECT_DOUBLE_EQ(food().getHungryNoticeSeconds(50), (100 - 50) * 3456.0);
}

TEST_F(RunningGame, StarvationIsNoticedByTheTimedRefresh) {
    fx.prefs().setInt("hungryParam", 100);
    storeMomentAgo(fx, "lastHungryParamUpdateDate", 400000);
    // A full gauge empties in 345600 s, so 400000 s is past starvation. Seventy frames are a
    // little over one second, enough for one timed refresh.
    ASSERT_TRUE(fx.runUntil([&] { return fx.find<AppManager>()->state() == STATE::DIE; }, 70));
    EXPECT_EQ(food().foodText->text, "0%");
    // Death is handled in the frame after it is noticed, so the 0% text has to be read before this
    // step. Forgiveness then refills the gauge and counts the death; the default of -1 tells a
    // missing count from a stored one.
    fx.step();  // the first death since installation is forgiven
    EXPECT_EQ(fx.find<AppManager>()->state(), STATE::NORMAL);
    EXPECT_EQ(fx.prefs().getInt("DIE_COUNT_SAVE_KEY", -1), 1);
    EXPECT_EQ(fx.prefs().getInt("hungryParam"), 100);
}

TEST_F(RunningGame, EatingAddsTenPointsCappedAt100) {
    fx.prefs().setInt("hungryParam", 95);
    // A fresh stamp means no points are lost to time, so 95 + 10 is cut to 100 and, below, 42 + 10
    // gives 52.
    storeMomentAgo(fx, "lastHungryParamUpdateDate", 0);
    food().EatFood();
    EXPECT_EQ(fx.prefs().getInt("hungryParam"), 100);
    EXPECT_EQ(food().foodText->text, "100%");
    fx.prefs().setInt("hungryParam", 42);
    food().EatFood();
    EXPECT_EQ(food().foodText->text, "52%");
}

// Uses a bare fixture because RunningGame stores a hunger value in SetUp. The time stays just
// under 3456 s, so no point is lost, and the missing key at the end shows that reading the default
// does not store it.
TEST(Hunger, NeverStoredValueReads70) {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    fx.startIn("default");
    fx.step();
    EXPECT_EQ(fx.find<FoodManager>()->foodText->text, "70%");
    fx.skip(3400);
    fx.advance(1.1);
    EXPECT_EQ(fx.find<FoodManager>()->foodText->text, "70%");
    EXPECT_FALSE(fx.prefs().hasKey("hungryParam"));
}

// One percent goes every 6048 s, a full week for all hundred, and one piece of dirt appears for
// each whole ten percent lost: 514080 s loses 85, leaving 15% and 8 pieces. The rows do not run in
// order of age, so the count also has to drop from 10 back to 0.
TEST_F(RunningGame, WaterQualityAndDirtFollowTheTimeSinceTheLastChange) {
    struct Case {
        double elapsed;
        const char* text;
        size_t dirt;
    };
    const Case cases[] = {
        {0, "100%", 0},     {6048, "99%", 0}, {60480, "90%", 1},   {302400, "50%", 5}, {514080, "15%", 8},
        {604800, "0%", 10}, {100, "100%", 0}, {-60480, "100%", 0},  // a clock set back: the gauge stops at
                                                                    // 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        storeMomentAgo(fx, "lastWaterChangeDate", c.elapsed);
        // Reset for each row, since the one at 0% leaves the game in DIE.
        fx.find<AppManager>()->setState(STATE::NORMAL);
        water().updateWaterColor();
        EXPECT_EQ(water().waterText->text, c.text);
        EXPECT_EQ(water().dirtCount(), c.dirt);
        EXPECT_EQ(fx.find<AppManager>()->state(), c.elapsed >= 604800 ? STATE::DIE : STATE::NORMAL);
        fx.step();  // removed dirt goes at the end of the frame
    }
    storeMomentAgo(fx, "lastWaterChangeDate", 302400);
    // Exactly 50 percent is gone at 302400 s, so no time is left until the half mark; 514080 s
    // does the same for the 15% mark.
    EXPECT_NEAR(water().getHalfWaterQualitySeconds(), 0, 1e-3);
    storeMomentAgo(fx, "lastWaterChangeDate", 514080);
    EXPECT_NEAR(water().getNearDeathWaterQualitySeconds(), 0, 1e-3);
}

TEST_F(RunningGame, DirtObjectsStayWhereTheyWereAsTheirNumberFollowsTheQuality) {
    storeMomentAgo(fx, "lastWaterChangeDate", 302400);
    water().updateWaterColor();
    std::vector<engine::Vec3> before;
    for (auto& o : fx.world().objects())
        if (o->name() == "dirt" && !o->destroyPending()) before.push_back(o->transform().position());
    ASSERT_EQ(before.size(), 5u);
    for (auto& p : before) {
        EXPECT_GE(p.x, -3.0f);
        EXPECT_LE(p.x, 3.0f);
        EXPECT_GE(p.y, -4.0f);
        EXPECT_LE(p.y, 2.0f);
    }
    storeMomentAgo(fx, "lastWaterChangeDate", 302400 + 60480);
    // At 362880 s the quality is 40%, which asks for six pieces. The refresh has to add one and
    // leave the others, not scatter them all again.
    water().updateWaterColor();
    std::vector<engine::Vec3> after;
    for (auto& o : fx.world().objects())
        if (o->name() == "dirt" && !o->destroyPending()) after.push_back(o->transform().position());
    ASSERT_EQ(after.size(), 6u);
    // Compares by position in the list, so it counts on the world keeping its objects in the order
    // they were created, with the new piece last.
    EXPECT_EQ(std::vector<engine::Vec3>(after.begin(), after.begin() + 5), before);
}

TEST_F(RunningGame, AdoptionMomentOnlyChangesThroughResetOrAValidTransfer) {
    TimeManager* time = fx.find<TimeManager>();
    std::string adopted = fx.prefs().getString("firstSaveDate");
    ASSERT_FALSE(adopted.empty());
    EXPECT_NEAR(time->getPassedSecFromFirstSaveDate(), 1.0 / 60, 0.05);
    EXPECT_FALSE(time->forceSetFirstSaveDate("not a date"));
    // Digits followed by other characters must be refused as a whole, not read as 12. A refused
    // text returns false and leaves the stored moment alone.
    EXPECT_FALSE(time->forceSetFirstSaveDate("12x"));
    EXPECT_EQ(fx.prefs().getString("firstSaveDate"), adopted);
    auto& clock = fx.world().clock();
    std::string tenDaysAgo = engine::binaryDateText(clock, clock.now() - std::chrono::hours(240));
    EXPECT_TRUE(time->forceSetFirstSaveDate(tenDaysAgo));
    EXPECT_EQ(fx.prefs().getString("firstSaveDate"), tenDaysAgo);
    // 240 hours are ten whole days, and the day count starts at 1.
    EXPECT_EQ(fx.find<GrowManager>()->getDay(), 11);
    fx.prefs().setString("firstSaveDate", "");
    EXPECT_NEAR(time->getPassedSecFromFirstSaveDate(), 0, 1e-6);  // an empty moment is stamped now
}
