/*
 * Keeps one analytics component registered with the world and reports each screen title through
 * its client as a session of its own. Send finds the registered instance and hands it the title;
 * until awake has created the client, SendScreenTitle drops what it is given.
 */
#include "device/GoogleAnalytics.h"

#include <memory>

#include "engine/Log.h"
#include "engine/World.h"
#include "platform/AnalyticsClient.h"

namespace {}  // namespace

GoogleAnalytics::GoogleAnalytics() = default;
// Defined here because destroying the unique_ptr needs AnalyticsClient as a complete type.
GoogleAnalytics::~GoogleAnalytics() = default;

GoogleAnalytics* GoogleAnalytics::Instance() {
    return engine::World::running("GoogleAnalytics::Instance()").singleton<GoogleAnalytics>();
}

void GoogleAnalytics::awake() {
    if (GoogleAnalytics* live = world().singleton<GoogleAnalytics>(); live && live != this) {
        world().destroy(object());
        return;
    }
    world().keepAcrossLoads(object());
    world().registerSingleton(*this);
    if (!m_ga) m_ga = platform::AnalyticsClient::create(profileId, appname, appversion);
}

void GoogleAnalytics::SendScreenTitle(const std::string& screenTitle) {
    if (!m_ga) return;
    m_ga->sessionStart();
    m_ga->appView(screenTitle);
    m_ga->sessionEnd();
}

void GoogleAnalytics::Send(const std::string& screenTitle) {
    GoogleAnalytics* live = Instance();
    if (!live) return;
    live->SendScreenTitle(screenTitle);
    engine::Log::debug(screenTitle);
}
