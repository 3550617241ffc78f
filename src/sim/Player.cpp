/*
 * Runs the pet as a state machine made of a few flags, one countdown and the current animation's
 * name. On each frame update() ranks the work: pellets come first unless the pet is still eating,
 * then a tapped goal, then the idle countdown or a random walk. The Start methods choose animation
 * and goal, moveToward() does the steps, and EndMove() returns to idling with a new countdown.
 * FoodEatEnd() and OnUserTap() break into this cycle. Type and name live in the preference store,
 * where type 0 means no pet yet.
 */
#include "sim/Player.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "sim/PetLook.h"

#include "audio/AudioManager.h"
#include "audio/BgmManager.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "shell/CallActivity.h"
#include "sim/AppManager.h"
#include "sim/FoodManager.h"
#include "text/StringMasterManager.h"

namespace {
constexpr std::array<const char*, 5> kIdleAnimations = {"Wait", "Kyoro1", "Kyoro2", "Kyoro3", "Kyoro4"};
}

void Player::awake() {
    if (auto* e = email.get()) e->text = DAVAVUD::CallActivity::GetEmial();
    foodManager = engine::handleOf(world().find<FoodManager>());
    for (auto* child : transform().children()) {
        if (auto* a = child->object().getComponentInChildren<engine::Animator>(true)) {
            anim_ = engine::handleOf(a);
            break;
        }
    }
}

// The pet's own descendant wins over a same-named object elsewhere. With neither, the handle stays
// empty and StartMoveToFood() measures from the body.
void Player::lookUpMouth() {
    if (auto* mouth = object().findDescendant("mouse_pos"))
        mousePosObj_ = mouth->handle();
    else if (auto* any = world().findObject("mouse_pos"))
        mousePosObj_ = any->handle();
}

void Player::start() {
    engine::World& w = world();
    if (GetPlayerType() != 0) {
        lookUpMouth();
        if (auto* t = nameText.get()) t->text = GetPlayerName();
        int r = w.random().range(0, 20);
        if (r == 1)
            StartRoll();
        else if (r == 0)
            StartSleep();
        else
            EndMove();
    } else {
        // Saving type 1 makes the next start() take the branch above and keep this pet.
        // SetPlayerName() also fills the label, so nameText is not set here.
        w.prefs().setInt(playerTypeSaveKey, 1);
        w.prefs().save();
        SetPlayerName(StringMasterManager::Instance()->Get("DEFAULT_NAME"));
        lookUpMouth();
        EndMove();
        if (auto* app = w.find<AppManager>()) app->ShowNewDialog();
    }
}

int Player::GetPlayerType() {
    return world().prefs().getInt(playerTypeSaveKey, 0);
}

// Type 0 makes update() return early, and the next start() sets up a new pet. The stored name is
// left alone here.
void Player::ResetPlayerType() {
    world().prefs().setInt(playerTypeSaveKey, 0);
    world().prefs().save();
}

std::string Player::GetPlayerName() {
    return world().prefs().getString(playerNameSaveKey);
}

void Player::SetPlayerName(const std::string& name) {
    world().prefs().setString(playerNameSaveKey, name);
    world().prefs().save();
    if (auto* t = nameText.get()) t->text = name;
}

// Both flags follow from the name, so any other animation also ends sleep or a roll. A repeated
// name returns before the trigger, which lets StartMoveToFood() ask for "Dash" frame after frame
// without restarting it.
void Player::SetPlayerAnimation(const std::string& name) {
    if (name == currentAnimName) return;
    if (name == "Hikkomi" && isRolling) return;
    isSleeping = name == "Sleep";
    isRolling = name == "Hikkomi";
    currentAnimName = name;
    if (auto* a = anim_.get()) a->setTrigger(name);
}

// The timer is set before the roll is drawn because StartRoll() replaces it with 10 to 60 seconds.
// A rolling pet that draws a roll again just rests longer.
void Player::EndMove() {
    engine::Random& r = world().random();
    isMoving = false;
    moveTimer = r.range(3.0f, 8.0f);
    if (r.range(0, 10) == 0)
        StartRoll();
    else
        SetPlayerAnimation(kIdleAnimations[static_cast<size_t>(r.range(0, 5))]);
}

void Player::StartSleep() {
    SetPlayerAnimation("Sleep");
    isMoving = false;
    moveTimer = world().random().range(10.0f, 60.0f);
}

void Player::StartRoll() {
    SetPlayerAnimation("Hikkomi");
    isMoving = false;
    moveTimer = world().random().range(10.0f, 60.0f);
}

// Overlap of the given limits and PetLook's range. Without an overlap the bounds come out crossed
// (x0 above x1), which the clamp and fit methods handle.
Player::Span Player::walkSpan(float x0, float x1, float y0, float y1) const {
    Span s{x0, x1, y0, y1};
    if (const PetLook* look = object().getComponent<PetLook>()) {
        PetLook::Range r = look->range();
        s = {std::max(x0, r.x0), std::min(x1, r.x1), std::max(y0, r.y0), std::min(y1, r.y1)};
    }
    return s;
}

// Crossed bounds give the middle, since std::clamp requires low not above high: x0 = 1 and x1 =
// -0.5 yield 0.25.
float Player::Span::clampX(float v) const {
    return x0 > x1 ? (x0 + x1) / 2 : std::clamp(v, x0, x1);
}

float Player::Span::clampY(float v) const {
    return y0 > y1 ? (y0 + y1) / 2 : std::clamp(v, y0, y1);
}

float Player::Span::fitX(float v, float from, float to) const {
    return x0 > x1 ? (x0 + x1) / 2 : x0 + (v - from) / (to - from) * (x1 - x0);
}

float Player::Span::fitY(float v, float from, float to) const {
    return y0 > y1 ? (y0 + y1) / 2 : y0 + (v - from) / (to - from) * (y1 - y0);
}

void Player::StartMoveRandom() {
    engine::Random& r = world().random();
    // A curled-up pet must uncurl first: "Mezame" clears isRolling, and a walk has to wait until
    // this new timer runs out.
    if (isRolling) {
        SetPlayerAnimation("Mezame");
        moveTimer = r.range(3.0f, 8.0f);
        return;
    }
    isMoving = true;
    SetPlayerAnimation("Walk");
    engine::Vec3 pos = transform().position();
    float x = 0, y = 0;
    // The goal is drawn over the whole home and then fitted into the span where the pet, at the
    // size it is drawn, still stands wholly inside the home's inner area.
    Span span = walkSpan(-2.8f, 2.8f, -3.8f, 2.9f);
    // Favours sideways walks: from (0, 0), the goal (1, 2) is refused and (2, 1) taken. The cap
    // ends the search where the span hardly allows such a goal, and the last draw then stands.
    for (int i = 0; i < 101; ++i) {
        x = span.fitX(r.range(-2.8f, 2.8f), -2.8f, 2.8f);
        y = span.fitY(r.range(-3.8f, 2.9f), -3.8f, 2.9f);
        if (std::fabs(x - pos.x) >= std::fabs(y - pos.y)) break;
    }
    goalPos = {x, y, -0.1f};
    face(goalPos);
}

void Player::StartMoveToFood() {
    isMoving = true;
    SetPlayerAnimation("Dash");
    if (!foodManager) return;
    auto pellets = foodManager->GetFoodObjList();
    if (pellets.empty()) return;
    engine::Vec3 mouth = mousePosObj_ ? mousePosObj_->transform().position() : transform().position();
    engine::Object* best = pellets.front();
    float bestDistance = 0;
    for (auto* pellet : pellets) {
        float d = engine::planarDistance(pellet->transform().position(), mouth);
        if (bestDistance == 0 || bestDistance > d) {
            best = pellet;
            bestDistance = d;
        }
    }
    engine::Vec3 target = best->transform().position();
    goalPos = target;
    face(goalPos);
    // Aim the mouth, not the body's centre, at the pellet (read after turning).
    engine::Vec3 pet = transform().position();
    engine::Vec3 mouthNow = mousePosObj_ ? mousePosObj_->transform().position() : pet;
    // With the body at x = 1.0, the mouth at 0.7 and the pellet at 0, the body's goal is 0.3,
    // which brings the mouth to 0.
    goalPos = {pet.x - mouthNow.x + target.x, target.y + pet.y - mouthNow.y, target.z};
}

void Player::StartMoveToTapPos() {
    goalPos = tapGoalPos;
    face(goalPos);
    // Too near for a dash. After a tap isMoveToTapPos is still set, so the next update() finds the
    // goal reached and calls EndMove().
    if (engine::planarDistance(transform().position(), goalPos) <= 0.1f) return;
    isMoving = true;
    SetPlayerAnimation("Dash");
}

void Player::face(engine::Vec3 goal) {
    engine::Vec3 pos = transform().position();
    isFlip = goal.x > pos.x;
    engine::Vec3& scale = transform().localScale;
    // A positive x scale faces left. The sign changes only when it is wrong, so repeated calls
    // during a chase do not flip the pet back and forth.
    if ((isFlip && scale.x > 0) || (!isFlip && scale.x < 0)) scale.x = -scale.x;
}

float Player::moveToward(float unitsPerSecond) {
    engine::Vec3 pos = transform().position();
    engine::Vec3 from{pos.x, pos.y, 0};
    engine::Vec3 to{goalPos.x, goalPos.y, 0};
    engine::Vec3 next = engine::moveTowards(from, to, unitsPerSecond * world().time().deltaTime);
    transform().setPosition(next);
    return engine::planarDistance(next, goalPos);
}

void Player::update() {
    // Worked out afresh per frame. If the food vanishes in mid-dash, the pet goes on to its last
    // goal at `speed` instead of foodMoveSpeed.
    isMoveToFood = false;
    if (GetPlayerType() == 0) return;
    if (foodManager && foodManager->IsFoodExist() && !isFoodEatEndWait) {
        StartMoveToFood();
        isMoveToFood = true;
        isMoveToTapPos = false;
    }
    if (isMoveToTapPos) {
        if (moveToward(foodMoveSpeed) <= 0.1f) {
            isMoveToTapPos = false;
            EndMove();
        }
    } else if (!isMoving || isFoodEatEndWait) {
        moveTimer -= world().time().deltaTime;
        if (moveTimer <= 0) {
            if (isFoodEatEndWait) {
                // Pellets are ignored while this flag is set; clearing it lets the next update()
                // chase food again.
                isFoodEatEndWait = false;
                EndMove();
            } else if (world().random().range(0, 2) == 0) {
                StartMoveRandom();
            } else {
                EndMove();
            }
        }
    } else {
        moveToward(isMoveToFood ? foodMoveSpeed : speed);
        if (isMoveToFood) return;
        if ((transform().position() - goalPos).length() <= 0.1f) EndMove();
    }
}

void Player::FoodEatEnd() {
    SetPlayerAnimation("Eat");
    isMoving = false;
    isFoodEatEndWait = true;
    moveTimer = 3.625f;
    // The bite is heard the moment the mouth closes on the pellet, music or not: it answers the
    // player's feeding, so like the buttons' sounds it follows the sound setting only. The chewing and
    // the swallow that follow are the pet's own sounds and play only while a music track is selected.
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySe(BITE_SE, 1.0f, 1.0f);
    BgmManager* bgm = world().find<BgmManager>();
    if (bgm && bgm->IsBgmAbailable()) {
        startRoutine(playSeLater("eat", 0.1f));
        startRoutine(playSeLater("swallowing", 3.0f));
    }
}

// `name` is taken by value because the coroutine resumes after the caller's temporary string is
// gone.
engine::Routine Player::playSeLater(std::string name, float delay) {
    co_await engine::seconds(delay);
    AudioManager::Instance()->PlaySe(name, 1.5f, 1.0f);
}

void Player::OnUserTap() {
    engine::World& w = world();
    engine::Input& in = w.input();
    if (in.pointerHeld() || in.pointerPressedThisFrame() || in.pointerReleasedThisFrame()) {
        if (auto* cam = engine::Camera::main(w)) tapPos = cam->screenToWorld(in.pointerPosition());
    }
    if (auto* effect = w.instantiate(tapEffectTemplate)) {
        effect->transform().localPosition = {tapPos.x, tapPos.y, 0};
        effect->transform().localEulerAngles = {0, 0, 0};
    }
    if (isMoveToFood || (foodManager && foodManager->IsFoodExist()) || isRolling || isSleeping) return;
    engine::Collider2D* hit = engine::Collider2D::overlapPoint(w, tapPos.xy());
    if (hit && &hit->object() == &object()) {
        // "Hikkomi" sets isRolling, so further taps are refused until another animation clears it;
        // "Amae" leaves the pet open to taps.
        SetPlayerAnimation(w.random().range(0, 2) == 0 ? "Hikkomi" : "Amae");
        isMoving = false;
        isMoveToTapPos = false;
        moveTimer = w.random().range(3.0f, 8.0f);
        return;
    }
    Span span = walkSpan(-2.9f, 2.9f, -3.8f, 2.9f);
    // A tap at x = 3.5 becomes 2.9, or less where PetLook narrows the span.
    tapGoalPos = {span.clampX(tapPos.x), span.clampY(tapPos.y), 0};
    isMoveToTapPos = true;
    StartMoveToTapPos();
}
