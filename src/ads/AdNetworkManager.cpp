#include "ads/AdNetworkManager.h"

#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "online/Define.h"

void AdManager::ShowDilaogAd(int /*per*/) {}
void AdManager::ShowInst(int /*perCount*/, float /*delay*/) {}
void AdManager::ShowBanner() {}
void AdManager::HideBanner() {}

engine::Routine AdManager::GetJson(std::function<void(const AdTypeData&)> callback) {
    auto reply = std::make_shared<engine::HttpResponse>();
    // No time-out of our own: an hour stands for none. The request is a named local: g++ 12
    // destroys a braced temporary inside a co_await expression twice.
    engine::HttpRequest request{Define::get().SERVER_ADTYPE_URL, 3600};
    co_await engine::httpGet(world().http(), request, reply);
    std::string error = reply->error;
    bool ok = !reply->networkError && reply->status >= 200 && reply->status < 300;
    if (!ok && error.empty()) error = "HTTP status " + std::to_string(reply->status);
    AdTypeData data = AdTypeData::fromReply(ok, reply->body, error);
    if (!error.empty()) engine::Log::debug(error);
    adTypeData = data;
    if (callback) callback(data);
}
