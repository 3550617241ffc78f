#pragma once
// A small Google Analytics client speaking the Measurement Protocol: every call is one hit, an
// HTTP GET through the world's web service to "analytics.endpoint" (settings; default
// "https://www.google-analytics.com/collect"). The device is identified by a random client id kept
// in <data folder>/analytics-client-id. An empty tracking id sends nothing at all.
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What the game reported, kept for the script dump and tests.
struct AnalyticsLog {
    std::vector<std::string> screens;  // screen names of app views
    std::vector<std::string> hits;     // every hit's address, sent or not
};

class AnalyticsClient {
public:
    static std::unique_ptr<AnalyticsClient> create(std::string trackingId, std::string appName,
                                                   std::string appVersion);

    void sessionStart();
    void appView(const std::string& screenName);
    void sessionEnd();

    const std::string& clientId() const { return clientId_; }
    const std::string& trackingId() const { return trackingId_; }

private:
    AnalyticsClient() = default;
    void send(const std::string& kind, const std::string& screenName);

    std::string trackingId_;
    std::string appName_;
    std::string appVersion_;
    std::string endpoint_;
    std::string clientId_;
};

}  // namespace platform
