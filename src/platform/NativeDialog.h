#pragma once
// The stand-in for the native dialog plugin's Android class: it receives the dialog button labels
// ("SetLabel" decide, cancel, close) and dismissals ("DissmissDialog" id) and remembers them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Services.h"

namespace platform {

constexpr const char* kNativeDialogClass = "com.hoglet.nativedialog.DialogPlugin";

class NativeDialog {
public:
    struct Labels {
        std::string decide, cancel, close;
    };
    engine::BridgeValue call(const std::string& method, const std::vector<engine::BridgeValue>& args);

    const Labels& labels() const { return labels_; }
    int setLabelCount() const { return setLabelCount_; }
    const std::vector<int32_t>& dismissed() const { return dismissed_; }

private:
    Labels labels_;
    int setLabelCount_ = 0;
    std::vector<int32_t> dismissed_;
};

}  // namespace platform
