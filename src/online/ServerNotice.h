#pragma once
// Server notices: fetches the developer's list in the player's language, shows the first notice this
// device has not shown yet in a ServerNoticeDialog, and remembers it so that it never shows again.
// A self-creating singleton kept across scene loads; nothing runs until CheckServerNotice is called.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "online/ServerNoticeData.h"

class ServerNotice : public engine::Component {
public:
    // The instance of the current world, created on first use on an object named "ServerNotice".
    static ServerNotice* Instance();

    // Fetches the list and shows at most one notice; then callback(true) if one was shown, else
    // callback(false). Called once per check, after the fetch completes.
    void CheckServerNotice(std::function<void(bool)> callback);

    // Set once the check of this run's first main-scene start has begun (ServerNoticeCheck).
    bool launchCheckDone = false;

    // The list address for the current language.
    static std::string requestUrl();
    static std::string GetServerNoticeResultSaveKey(const serverNoticeData& data);

private:
    engine::Routine GetJson(std::function<void(std::vector<serverNoticeData>)> callback);
    // Shows the notice and marks it shown; false when no dialog could be made.
    bool DispServerNotice(const serverNoticeData& data);
    bool GetServerNoticeResult(const serverNoticeData& data) const;
    void SetServerNoticeResult(const serverNoticeData& data);
};
