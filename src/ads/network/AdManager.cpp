#include "ads/network/AdManager.h"

#include "engine/Http.h"
#include "engine/JsonFetch.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "online/Define.h"

void AdManager::ShowDilaogAd(int /*per*/) {}
void AdManager::ShowInst(int /*perCount*/, float /*delay*/) {}
void AdManager::ShowBanner() {}
void AdManager::HideBanner() {}

engine::Routine AdManager::GetJson(std::function<void(const AdTypeData&)> callback) {
    auto reply = std::make_shared<engine::JsonReply>();
    // No time-out of our own: an hour stands for none. The request and the shape are named locals:
    // g++ 12 destroys a temporary inside a co_await expression twice.
    engine::HttpRequest request{Define::get().SERVER_ADTYPE_URL, 3600};
    engine::JsonShape shape = AdTypeData::replyShape;
    co_await engine::fetchJson(world().http(), request, reply, shape);
    std::string error;
    AdTypeData data = AdTypeData::fromReply(*reply, error);
    if (!error.empty()) engine::Log::debug(error);
    adTypeData = data;
    if (callback) callback(data);
}
