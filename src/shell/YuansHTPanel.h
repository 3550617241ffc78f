#pragma once
// Where the SDK may draw inside our screen: the native-ad slot ("load_msg") over one of four
// rectangles, and the promotion slot ("mini_video") over one of two, held down by a count of
// outstanding hide requests.
#include <array>
#include <cstdint>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

enum class YUANSTYPE : int32_t { UP = 0, DOWN, LEFT, RIGHT };
enum class HTTYPE : int32_t { LEFT = 0, RIGHT };

class YuansHTPanel : public engine::Component {
public:
    // The last one created that still exists; may be null (callers check).
    static YuansHTPanel* Instance();

    void awake() override;

    void SetYuans(bool state, YUANSTYPE type);
    // True when no hide request is outstanding.
    bool HTState() const { return htNumber == 0; }
    // false adds a hide request, true releases one (at 0 it opens the slot again).
    void HTState(bool value);

    std::array<engine::Handle<engine::UIRect>, 4> Yuans;
    std::array<engine::Handle<engine::UIRect>, 2> Ht;
    HTTYPE htType = HTTYPE::RIGHT;
    bool yuansState = false;
    int32_t htNumber = 1;

private:
    void SetHT(bool state, bool htState);
};
