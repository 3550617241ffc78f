#include "device/GoogleAnalytics.h"

#include <memory>

#include "engine/Log.h"
#include "engine/World.h"
#include "platform/AnalyticsClient.h"

namespace {
engine::Handle<GoogleAnalytics> g_instance;
}  // namespace

GoogleAnalytics::GoogleAnalytics() = default;
GoogleAnalytics::~GoogleAnalytics() = default;

GoogleAnalytics* GoogleAnalytics::Instance() {
    return g_instance.get();
}

void GoogleAnalytics::awake() {
    if (GoogleAnalytics* live = g_instance.get(); live && live != this) {
        world().destroy(object());
        return;
    }
    world().keepAcrossLoads(object());
    g_instance = engine::handleOf(this);
    if (!m_ga) m_ga = platform::AnalyticsClient::create(profileId, appname, appversion);
}

void GoogleAnalytics::SendScreenTitle(const std::string& screenTitle) {
    if (!m_ga) return;
    m_ga->sessionStart();
    m_ga->appView(screenTitle);
    m_ga->sessionEnd();
}

void GoogleAnalytics::Send(const std::string& screenTitle) {
    GoogleAnalytics* live = g_instance.get();
    if (!live) return;
    live->SendScreenTitle(screenTitle);
    engine::Log::debug(screenTitle);
}
