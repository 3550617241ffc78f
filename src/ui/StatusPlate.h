#pragma once
// The head-up display's plate: besides the texts the managers write (day, size, fullness, water), a
// meter for each need that empties as it falls and turns red when it runs low, so the player sees at
// a glance which need wants care.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

class FoodManager;
class WaterManager;

class StatusPlate : public engine::Component {
public:
    static constexpr int LOW = 25;  // percent at and below which a meter shows red
    void awake() override;
    void update() override;

    struct Meter {
        engine::Handle<engine::UIRect> fill;
        engine::Handle<engine::Image> image;
        const char* sprite = "";  // its colour when not low
        float width = 0;          // full width in canvas units
        int shown = -1;
    };
    // Set up in the scene.
    Meter food, water;

private:
    void show(Meter& m, int value);
    engine::Handle<FoodManager> foodManager_;
    engine::Handle<WaterManager> waterManager_;
};
