#include "platform/SdkToasts.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "platform/OverlayUi.h"
#include "platform/SdkDefaults.h"

namespace platform {

void SdkToasts::show(const std::string& text) {
    texts_.push_back(text);
    engine::Log::debug("toast: " + text);
    engine::World* world = context_.world;
    if (!world) return;
    for (auto& view : views_) context_.closeOverlay(view.root);
    views_.clear();
    engine::Object& root = OverlayUi::root(*world, "SdkToast", kSdkToastOrder);
    // Near the bottom as a phone shows it, but above the game's own controls there (its button row),
    // which it would hide: the game's canvas may sit above the banner's strip, smaller than the
    // screen, so the row's top is found where the game draws it.
    const engine::CanvasSettings& canvas = world->canvasSettings();
    constexpr float kHeight = 72, kLowest = 832, kGap = 12;
    const float clear = canvas.referenceSize.y - std::max(0.0f, canvas.bottomControls) - kGap;
    const engine::ui::Viewport game = engine::ui::viewport(*world),
                               overlay = engine::ui::overlayViewport(*world);
    const float bottom = std::min(kLowest, overlay.toCanvas(game.toScreen({0, clear})).y);
    engine::Rect r{70, bottom - kHeight, 400, kHeight};
    OverlayUi::image(*world, root, "toast", "Sprites/UI/toast", r, false);
    // Light text on the dark toast: the label's default dark brown would all but vanish on it.
    OverlayUi::label(*world, root, "text", text, r, 24).getComponent<engine::Text>()->color = {1.0f, 0.97f,
                                                                                               0.92f, 1};
    views_.push_back({root.handle(), world->time().realtimeSinceStartup +
                                         context_.settings.number(engine::number_settings::kToast)});
}

void SdkToasts::frame(double now) {
    // `now` must run on the clock show read, realtimeSinceStartup: with the default 2 seconds, a
    // toast shown at 10 stays at 11.9 and goes at 12. One whose root has already gone is dropped
    // early.
    std::erase_if(views_, [&](View& view) {
        if (now < view.until && view.root) return false;
        context_.closeOverlay(view.root);
        return true;
    });
}

std::vector<std::string> SdkToasts::takeTexts() {
    // taken_ counts the texts already handed out; with three texts and taken_ at 1 this returns
    // the last two.
    std::vector<std::string> out(texts_.begin() + static_cast<std::ptrdiff_t>(taken_), texts_.end());
    taken_ = texts_.size();
    return out;
}

}  // namespace platform
