#pragma once
// The switches the publisher's Android side sets per build and per device: debug menu, review
// mode, the driving-ad switch and the customer-service contact. Each read asks the current
// activity again (nothing is cached); with no activity every switch reads false. In the engine's
// editor the switches come from the RYDebug asset instead.
#include <string>

namespace DAVAVUD {

class CallActivity {
public:
    static bool DebugMenu();
    // Review mode.
    static bool IsPingCe();
    // The debug menu's video switch, kept in the preference "DEBUGVIDEO".
    static bool AdVideo();
    static void SetAdVideo(bool on);
    // Ads are skipped and rewarded videos count as watched: debug menu with its video switch, or review mode.
    static bool IsAdDebug();
    static bool GetOppoAd();
    // The contact line: "客服邮箱:" + e-mail, "反馈QQ:" + QQ number, or "".
    static std::string GetEmial();
};

}  // namespace DAVAVUD
