#pragma once
// Reports named screens to Google Analytics through the analytics client; one instance lives for
// the whole run, later copies in reloaded scenes remove themselves.
#include <memory>
#include <string>

#include "engine/Component.h"

namespace platform {
class AnalyticsClient;
}

class GoogleAnalytics : public engine::Component {
public:
    // Reports through the live instance; does nothing when there is none.
    static void Send(const std::string& screenTitle);
    static GoogleAnalytics* Instance();

    GoogleAnalytics();
    ~GoogleAnalytics() override;
    void awake() override;
    void SendScreenTitle(const std::string& screenTitle);

    std::string profileId;
    std::string appname;
    std::string appversion = "0.0.1";

private:
    std::unique_ptr<platform::AnalyticsClient> m_ga;
};
