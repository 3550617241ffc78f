#pragma once
// The pet on screen: creates a new pet when there is none, keeps its name, and gives it its life:
// idling, wandering, dashing to the nearest pellet and eating it, reacting to taps, curling up,
// sleeping and waking.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

class FoodManager;

class Player : public engine::Component {
public:
    static constexpr const char* playerTypeSaveKey = "playerType";
    static constexpr const char* playerNameSaveKey = "playerName";
    // The sound of the bite, played the moment a pellet is eaten (before the "eat" chewing).
    static constexpr const char* BITE_SE = "bite";

    void awake() override;
    void start() override;
    void update() override;

    int GetPlayerType();
    void ResetPlayerType();
    std::string GetPlayerName();
    void SetPlayerName(const std::string& name);
    void OnUserTap();
    void FoodEatEnd();

    void SetPlayerAnimation(const std::string& name);
    void EndMove();
    void StartSleep();
    void StartRoll();
    void StartMoveRandom();
    void StartMoveToFood();
    void StartMoveToTapPos();

    // Set up in the scene.
    engine::Handle<engine::Text> nameText;
    engine::Handle<engine::Text> email;
    std::string tapEffectTemplate = "Prefab/TapEffect";

    bool isFlip = false;
    float moveTimer = 0;
    float speed = 0.3f;
    float foodMoveSpeed = 1.0f;
    engine::Vec3 goalPos, tapPos, tapGoalPos;
    bool isMoving = false;
    bool isFoodEatEndWait = false;
    bool isMoveToFood = false;
    bool isMoveToTapPos = false;
    bool isSleeping = false;
    bool isRolling = false;
    std::string currentAnimName;

    engine::Animator* anim() const { return anim_.get(); }
    engine::Object* mousePosObj() const { return mousePosObj_.get(); }

private:
    // A span of the home for the pet's centre, narrowed to where its drawn outline stays inside the
    // home (PetLook) when that is narrower.
    struct Span {
        float x0, x1, y0, y1;
        float clampX(float v) const;
        float clampY(float v) const;
        // `v` drawn from [from, to] placed at the same share of this span.
        float fitX(float v, float from, float to) const;
        float fitY(float v, float from, float to) const;
    };
    Span walkSpan(float x0, float x1, float y0, float y1) const;
    void face(engine::Vec3 goal);
    // Moves the planar position toward goalPos (z becomes 0); answers the planar distance left.
    float moveToward(float unitsPerSecond);
    engine::Routine playSeLater(std::string name, float delay);
    void lookUpMouth();

    engine::Handle<FoodManager> foodManager;
    engine::Handle<engine::Animator> anim_;
    engine::Handle<engine::Object> mousePosObj_;
};
