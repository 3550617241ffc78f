#include "platform/AnalyticsClient.h"

#include <cstdio>
#include <fstream>
#include <random>

#include "base/UrlEncode.h"
#include "engine/AtomicFile.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "platform/StandIns.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Two of the 16 random bytes have fixed bits: a seventh byte of 0xAB becomes 0x4B, and a ninth of
// 0xFF becomes 0xBF.
std::string randomUuid() {
    std::random_device rd;
    std::uniform_int_distribution<int> byte(0, 255);
    unsigned char b[16];
    for (auto& x : b) x = static_cast<unsigned char>(byte(rd));
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 dashes and the closing NUL make 37.
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

// Checks only the shape: 36 characters, dashes at the four set places and nowhere else, hex digits
// of either case between them.
bool looksLikeUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (s[i] == '-')) return false;
        if (!dash && !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// The client id this device keeps: read from the data folder, or made and stored on first use.
std::string loadClientId(const fs::path& dir) {
    fs::path file = dir / "analytics-client-id";
    {
        // The inner block closes the file before it is written again below. An empty or damaged
        // file is treated like a missing one and gets a new id.
        std::ifstream in(file);
        std::string id;
        if (in && std::getline(in, id) && looksLikeUuid(id)) return id;
    }
    std::string id = randomUuid();
    // The error code is not looked at, because a folder that could not be made shows up as a
    // failed write just below.
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string error;
    // When storing fails, the new id still serves this run, but the next run will make another.
    if (!engine::writeFileAtomically(file, id + "\n", error))
        engine::Log::warning("analytics: cannot store the client id: " + error);
    return id;
}

}  // namespace

std::unique_ptr<AnalyticsClient> AnalyticsClient::create(std::string trackingId, std::string appName,
                                                         std::string appVersion) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<AnalyticsClient> client(new AnalyticsClient());
    client->trackingId_ = std::move(trackingId);
    client->appName_ = std::move(appName);
    client->appVersion_ = std::move(appVersion);
    client->endpoint_ = "https://www.google-analytics.com/collect";
    engine::World& world = engine::World::running("platform::AnalyticsClient::create()");
    // The setting replaces the default address, which is passed in as the fallback.
    client->endpoint_ = world.settings().getString("analytics.endpoint", client->endpoint_);
    // Without a tracking id no client id is made and no file is touched, so clientId() stays
    // empty.
    if (!client->trackingId_.empty()) {
        StandIns* standIns = StandIns::current();
        fs::path dir = standIns ? standIns->dataDir() : world.device().persistentDataPath();
        // With no data folder there is nowhere to keep an id, so a fresh one is used for this
        // client alone.
        client->clientId_ = dir.empty() ? randomUuid() : loadClientId(dir);
    }
    return client;
}

void AnalyticsClient::sessionStart() {
    send("start", "");
}
void AnalyticsClient::appView(const std::string& screenName) {
    // The screen is logged before send() checks the tracking id, so it is recorded even when
    // nothing is sent.
    if (StandIns* standIns = StandIns::current()) standIns->analytics().screens.push_back(screenName);
    send("view", screenName);
}
void AnalyticsClient::sessionEnd() {
    send("end", "");
}

// `kind` is "start", "view" or "end"; only the first and last add a session parameter, and an
// empty screen name adds no screen.
void AnalyticsClient::send(const std::string& kind, const std::string& screenName) {
    // Without a tracking id nothing leaves the machine.
    if (trackingId_.empty()) return;
    engine::World& world = engine::World::running("the analytics client's web client");
    // Only the app view names a screen; the session hits around it carry no screen of their own.
    const std::string& screen = screenName;
    // An endpoint that already has a query is continued with "&", so a configured address may
    // carry parameters of its own.
    std::string url = endpoint_ + (endpoint_.find('?') == std::string::npos ? "?" : "&");
    url += "v=1&tid=" + base::urlEncode(trackingId_) + "&cid=" + base::urlEncode(clientId_) + "&t=screenview";
    url += "&an=" + base::urlEncode(appName_) + "&av=" + base::urlEncode(appVersion_);
    if (!screen.empty()) url += "&cd=" + base::urlEncode(screen);
    if (kind == "start") url += "&sc=start";
    if (kind == "end") url += "&sc=end";
    // The address is logged before the request goes out, so hits that fail to arrive are in the
    // log too.
    if (StandIns* standIns = StandIns::current()) standIns->analytics().hits.push_back(url);
    // The callback captures nothing, so it does not depend on this client still existing when the
    // reply comes. A failed hit is only logged, not sent again.
    world.http().get({url, 10}, [](const engine::HttpResponse& reply) {
        if (!reply.ok())
            engine::Log::debug("analytics: hit not delivered (" +
                               (reply.networkError ? reply.error : "status " + std::to_string(reply.status)) +
                               ")");
    });
}

}  // namespace platform
