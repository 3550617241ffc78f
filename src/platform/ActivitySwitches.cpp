/*
 * Reads six switches from the settings once, at construction, and answers activity calls by method
 * name from those fields. A later change of the settings does not reach them, but a change to a
 * public field shows in the next call.
 */
#include "platform/ActivitySwitches.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace platform {

ActivitySwitches::ActivitySwitches(const engine::Settings& settings)
    : debugMenu(settings.getBool("activity.debugMenu", false)),
      reviewMode(settings.getBool("activity.reviewMode", false)),
      logEnable(settings.getBool("activity.logEnable", false)),
      drivingAd(settings.getBool("activity.drivingAd", false)),
      emailVivo(settings.getBool("activity.emailVivo", false)),
      emailOppo(settings.getBool("activity.emailOppo", false)) {}

engine::BridgeValue ActivitySwitches::call(const std::string& method,
                                           const std::vector<engine::BridgeValue>&) {
    // Names must match exactly, including case and odd spelling; a name altered here would fall
    // through to the empty answer.
    if (method == "ISDEBGMENU") return debugMenu;
    if (method == "IsPingCe") return reviewMode;
    if (method == "LOGENABLE") return logEnable;
    if (method == "GETDRIVINGAD") return drivingAd;
    if (method == "GetEmailVivo") return emailVivo;
    if (method == "GetEmailOppo") return emailOppo;
    // Anything else (the media scanner's broadcast, for one) has nothing to do on the desktop.
    if (std::find(unknownSeen_.begin(), unknownSeen_.end(), method) == unknownSeen_.end()) {
        // Remembered so that a method called repeatedly logs a single line.
        unknownSeen_.push_back(method);
        engine::Log::debug("activity stand-in: nothing to do for \"" + method + "\"");
    }
    return {};
}

}  // namespace platform
