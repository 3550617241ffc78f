#pragma once
// The SDK's toasts: a short line shown for a moment near the bottom of the screen, one at a time.
// Every toast's text is also kept, for the script mode and the tests.
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "platform/SdkContext.h"

namespace platform {

class SdkToasts {
public:
    explicit SdkToasts(SdkContext& context) : context_(context) {}

    void show(const std::string& text);
    // Per frame: retires the toast whose time is up.
    void frame(double now);

    const std::vector<std::string>& texts() const { return texts_; }
    std::vector<std::string> takeTexts();  // since the previous take

private:
    struct View {
        engine::Handle<engine::Object> root;
        double until = 0;
    };

    SdkContext& context_;
    std::vector<std::string> texts_;
    size_t taken_ = 0;
    std::vector<View> views_;
};

}  // namespace platform
