// How the home and the pet are drawn, on the running main scene: the home for each level, the murk
// for the water, the pet's mood for its hunger, its drawn size and its outline kept inside the home
// whatever its size and wherever the simulation puts it, walk and tap targets inside that span, and
// pellets that stay easy to see. The simulation's own values stay untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/render/Render.h"
#include "sim/AppManager.h"
#include "sim/FoodManager.h"
#include "sim/GrowManager.h"
#include "sim/HomeLook.h"
#include "sim/ObjectLooks.h"
#include "sim/PetLook.h"
#include "sim/Player.h"
#include "sim/WaterManager.h"
#include "support/GameFixture.h"
#include "support/StoredMoment.h"

namespace {

struct LookScene : ::testing::Test {
    GameFixture fx;
    void SetUp() override {
        fx.prefs().setInt("firstBootFlag", 1);
        fx.prefs().setInt("playerType", 1);
        fx.startIn("default");
        fx.step();
        ASSERT_EQ(fx.find<AppManager>()->state(), STATE::NORMAL);
    }
    HomeLook& home() { return *fx.find<HomeLook>(); }
    PetLook& look() { return *fx.find<PetLook>(); }
    Player& pet() { return *fx.find<Player>(); }
    // The pet at (x, y) with the simulation's scale s, drawn this frame (the growth refresh is held
    // so that the scale stays the one given).
    void placePet(float x, float y, float s) {
        fx.find<GrowManager>()->setEnabled(false);
        pet().transform().localPosition = {x, y, 0};
        pet().transform().localScale = {s, s, s};
        pet().moveTimer = 100;
        pet().isMoving = false;
        fx.step();
    }
    ::testing::AssertionResult inside() {
        engine::Rect p = look().outlineOnCanvas(), in = home().current().inner;
        if (p.x >= in.x - 0.01f && p.y >= in.y - 0.01f && p.x + p.w <= in.x + in.w + 0.01f &&
            p.y + p.h <= in.y + in.h + 0.01f)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "outline " << p.x << "," << p.y << " " << p.w << "x" << p.h << " outside " << in.x << ","
               << in.y << " " << in.w << "x" << in.h;
    }
};

}  // namespace

TEST_F(LookScene, EachLevelHasItsHomeAndLaterLevelsTakeTheVariationsInTurn) {
    std::vector<std::string> names;
    for (int level = 0; level < 14; ++level) names.push_back(home().homeFor(level).name);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 6).size(), 6u);
    for (int level = 6; level < 14; ++level) {
        EXPECT_NE(names[level], names[0]) << "level " << level << " shows the starter tank";
        EXPECT_EQ(names[level], names[6 + (level - 6) % 4]) << "level " << level;
    }
    EXPECT_EQ(home().homeFor(-3).name, names[0]);

    // The growth refresh shows the stored level's home.
    fx.prefs().setInt("poolLv", 4);
    fx.advance(0.6);
    EXPECT_EQ(home().current().name, names[4]);
    const std::string& sprite = fx.find<GrowManager>()->homeSprite->sprite;
    EXPECT_EQ(sprite, "Sprites/Home/" + names[4] + "/0");
    // Its living pieces move on, each in its own box over the still picture.
    auto* piece = fx.world().findObject("Life");
    ASSERT_NE(piece, nullptr);
    const std::string& frame = piece->getComponent<engine::SpriteRenderer>()->sprite;
    EXPECT_EQ(frame.rfind("Sprites/Home/" + names[4] + "/life/", 0), 0u) << frame;
    std::string before = frame;
    fx.advance(0.3);
    EXPECT_NE(frame, before);
}

TEST_F(LookScene, EachHomeFramesThePetsWorldInsideItsWaterAndHigherLevelsAreWider) {
    // The pellets land within x -2.2..2.2, y -2.5..2.4 of the world: in every home that span is drawn
    // inside the inner area; each level up to the lagoon is wider on the screen than the one before.
    float lastWidth = 0;
    for (int level = 0; level < 10; ++level) {
        home().showLevel(level);
        fx.step();
        const HomeLook::Home& h = home().current();
        const engine::Camera* cam = engine::Camera::main(fx.world());
        ASSERT_NE(cam, nullptr);
        for (auto [x, y] : {std::pair{-2.2f, -2.5f}, {2.2f, 2.4f}, {-2.2f, 2.4f}, {2.2f, -2.5f}}) {
            engine::Vec2 c = cam->worldToCanvas({x, y, 0});
            EXPECT_GE(c.x, h.inner.x) << h.name;
            EXPECT_LE(c.x, h.inner.x + h.inner.w) << h.name;
            EXPECT_GE(c.y, h.inner.y) << h.name;
            EXPECT_LE(c.y, h.inner.y + h.inner.h) << h.name;
        }
        // The home's picture still fills the view.
        auto* still = home().still.get();
        EXPECT_NEAR(still->size.x * h.unit, 540.0f, 0.01f) << h.name;
        EXPECT_NEAR(still->size.y * h.unit, 960.0f, 0.01f) << h.name;
        if (level <= 5) {
            EXPECT_GT(h.inner.w, lastWidth + 15) << h.name;
        }
        lastWidth = std::max(lastWidth, h.inner.w);
    }
}

TEST_F(LookScene, TheMurkThickensAsTheWaterQualityFallsAndFreshWaterIsClear) {
    struct Case {
        int quality;
        float alpha;
    };
    // Darker with every step down; above 100 % (a clock set back) as clear as fresh water.
    for (Case c : {Case{100, 0.0f}, Case{90, 0.08f}, Case{50, 0.4f}, Case{10, 0.72f}, Case{0, 0.8f},
                   Case{130, 0.0f}}) {
        home().showWater(c.quality);
        EXPECT_NEAR(home().murkAlpha(), c.alpha, 1e-4f) << c.quality << " %";
    }
    // The water manager's refresh drives it: changed three and a half days ago, 50 %.
    storeMomentAgo(fx, WaterManager::lastWaterChangeDateSaveKey, 302400);
    fx.advance(10.5);
    EXPECT_EQ(fx.find<WaterManager>()->shownValue, 50);
    EXPECT_NEAR(home().murkAlpha(), 0.4f, 1e-4f);
}

TEST_F(LookScene, ThePetsLookFollowsItsHunger) {
    struct Case {
        int hunger;
        const char* mood;
    };
    for (Case c : {Case{100, ""},
                   {60, ""},
                   {59, "peckish"},
                   {35, "peckish"},
                   {34, "hungry"},
                   {15, "hungry"},
                   {14, "weak"},
                   {0, "weak"}})
        EXPECT_EQ(look().moodFor(c.hunger), c.mood) << c.hunger;

    fx.prefs().setInt("hungryParam", 20);
    fx.advance(1.2);  // the hunger text's refresh, every second
    EXPECT_EQ(look().mood(), "hungry");
    pet().SetPlayerAnimation("Wait");
    fx.step();
    auto* anim = fx.world().findObject("PlayerAnim")->getComponent<engine::Animator>();
    EXPECT_EQ(anim->currentSprite().rfind("Sprites/Pet/hungry/Wait/", 0), 0u) << anim->currentSprite();
    pet().SetPlayerAnimation("Eat");  // eating, it forgets its tummy
    fx.step();
    EXPECT_EQ(anim->currentSprite().rfind("Sprites/Pet/Eat/", 0), 0u) << anim->currentSprite();
}

TEST_F(LookScene, TheDrawnPetStaysInsideTheHomeAtEverySizeWhereverItStands) {
    // Sizes from a new pet to ten years of growth without a move, in several homes; positions across
    // and beyond the span the simulation uses.
    for (int level : {0, 2, 3, 5, 9}) {
        home().showLevel(level);
        for (float s : {0.5f, 1.0f, 3.25f, 6.5f, 12.0f, 28.0f, 56.0f}) {
            for (auto [x, y] :
                 {std::pair{0.0f, 0.0f}, {-2.9f, 2.9f}, {2.9f, -3.8f}, {-3.0f, -4.0f}, {2.8f, 2.9f}}) {
                placePet(x, y, s);
                EXPECT_TRUE(inside()) << "level " << level << " scale " << s << " at " << x << "," << y;
                // The simulation's own values are left alone.
                EXPECT_FLOAT_EQ(pet().transform().localPosition.x, x);
                EXPECT_FLOAT_EQ(std::abs(pet().transform().localScale.y), s);
            }
            // Never beyond what the home holds, and its body never more than two fifths of the home.
            EXPECT_LE(look().drawn(), look().largest() + 1e-4f);
            EXPECT_LE(look().bodyOnCanvas().w, 0.4f * home().current().inner.w + 0.01f) << "scale " << s;
        }
    }
    // The share of the home's width: a fifth and a bit for a newborn, growing evenly to two fifths once
    // it has outgrown the home, held there; smaller still with the clock set back before its birth.
    struct Case {
        float scale, share;
    };
    for (Case c :
         {Case{1.0f, 0.22f}, {3.75f, 0.31f}, {6.5f, 0.40f}, {12.0f, 0.40f}, {0.5f, 0.2036f}, {-9.0f, 0.12f}})
        EXPECT_NEAR(PetLook::widthShare(c.scale), c.share, 1e-3f) << c.scale;
}

TEST_F(LookScene, WalkAndTapTargetsKeepTheBigPetInsideAndTheMouthMeetsPellets) {
    placePet(0, 0, 6.5f);  // a year old in the starter tank
    PetLook::Range r = look().range();
    for (int i = 0; i < 40; ++i) {
        pet().StartMoveRandom();
        if (pet().isRolling) pet().StartMoveRandom();
        EXPECT_GE(pet().goalPos.x, r.x0 - 1e-4f);
        EXPECT_LE(pet().goalPos.x, r.x1 + 1e-4f);
        EXPECT_GE(pet().goalPos.y, r.y0 - 1e-4f);
        EXPECT_LE(pet().goalPos.y, r.y1 + 1e-4f);
    }
    // The mouth is where the drawn nose is: for a pet drawn smaller than its scale, nearer its centre.
    engine::Vec3 mouth = pet().mousePosObj()->transform().position();
    engine::Vec3 centre = pet().transform().position();
    float ratio = look().drawn() / 6.5f;
    EXPECT_NEAR(std::abs(mouth.x - centre.x), (128.0f - 40.0f) / 256 * 1.2f * 6.5f * ratio, 0.02f);

    // Feeding still ends with the pellet eaten.
    fx.prefs().setInt("hungryParam", 50);
    fx.find<FoodManager>()->PostFood();
    ASSERT_TRUE(fx.runUntil([&] { return !fx.find<FoodManager>()->IsFoodExist(); }, 60 * 30));
}

TEST_F(LookScene, PelletsAreAtLeastSixteenUnitsAcrossAndGrowWithTheDrawnPet) {
    for (int level : {0, 5}) {
        home().showLevel(level);
        float unit = home().current().unit;  // canvas units per world unit in this home
        for (float s : {0.6f, 1.0f, 6.5f, 40.0f}) {
            placePet(0, 0, s);
            fx.find<FoodManager>()->PostFood();
            fx.step();
            engine::Object* pellet = fx.find<FoodManager>()->GetFoodObjList().back();
            auto* sprite = pellet->getComponent<engine::SpriteRenderer>();
            float canvasUnits = sprite->size.x * std::abs(pellet->transform().localScale.x) * unit;
            // The art's pellet fills 54 of its 64 units.
            EXPECT_GE(canvasUnits * 54 / 64, 16.0f) << "scale " << s;
            EXPECT_NEAR(
                canvasUnits,
                std::max(PelletLook::BOX * unit * std::max(1.0f, look().drawn()), PelletLook::MIN_CANVAS),
                0.01f)
                << "level " << level << " scale " << s;
        }
    }
}
