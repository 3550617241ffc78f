#pragma once
// The tween helper: animates an object's position, one coordinate, scale or group opacity over
// game time, forwards or backwards, with an easing curve.
#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, OutBounce };
float ease(Ease e, float t);

class Tween : public Component {
public:
    enum class Property { LocalPosition, LocalPositionY, LocalScale, Alpha };
    Property property = Property::LocalScale;
    Vec3 from{0, 0, 0};
    Vec3 to{1, 1, 1};  // for Alpha and LocalPositionY only x is used
    float duration = 0.3f;
    float delay = 0;
    Ease curve = Ease::OutQuad;
    bool destroyWhenDone = false;  // a one-off tween removes itself at its end
    std::function<void()> onFinished;

    void playForward();
    void playReverse();
    void resetToBeginning();
    bool playing() const { return playing_; }
    bool forward() const { return forward_; }
    float progress() const { return t_; }  // 0 at `from`, 1 at `to`
    void lateUpdate() override;

    // Moves only the local y coordinate to `targetY` at a constant speed (units per second).
    static Tween& moveYAtSpeed(Object& object, float targetY, float speed, Ease curve = Ease::Linear);

private:
    void apply();
    bool playing_ = false;
    bool forward_ = true;
    float t_ = 0;
    float waited_ = 0;
};

}  // namespace engine
