#pragma once
// Creates the publisher's persistent shell: the panel manager and the native-ad widget panel.
namespace DAVAVUD {

class LoadingUIPanel {
public:
    static constexpr const char* kManagerTemplate = "UI/RYUIManager";
    static constexpr const char* kWidgetTemplate = "UI/RYHTYSPanel";
    // Copies each template in (kept across loads) unless the world already holds one; a missing
    // template is skipped.
    static void StartDavAvud();
};

}  // namespace DAVAVUD
