#include "device/GoogleAnalytics.h"

#include <memory>

#include "engine/Log.h"
#include "engine/World.h"
#include "platform/AnalyticsClient.h"

namespace {
engine::Handle<GoogleAnalytics> g_instance;
// The client belongs to the live instance; it goes when that instance's world goes.
std::unique_ptr<platform::AnalyticsClient> g_client;
}  // namespace

GoogleAnalytics* GoogleAnalytics::Instance() { return g_instance.get(); }

void GoogleAnalytics::awake() {
    if (GoogleAnalytics* live = g_instance.get(); live && live != this) {
        world().destroy(object());
        return;
    }
    world().keepAcrossLoads(object());
    g_instance = engine::handleOf(this);
    if (!connected_) {
        g_client = platform::AnalyticsClient::create(profileId, appname, appversion);
        connected_ = true;
    }
}

void GoogleAnalytics::SendScreenTitle(const std::string& screenTitle) {
    if (!g_client) return;
    g_client->sessionStart();
    g_client->appView(screenTitle);
    g_client->sessionEnd();
}

void GoogleAnalytics::Send(const std::string& screenTitle) {
    GoogleAnalytics* live = g_instance.get();
    if (!live) return;
    live->SendScreenTitle(screenTitle);
    engine::Log::debug(screenTitle);
}
