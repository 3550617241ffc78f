/*
 * Holds one tuning number, 5 until a successful configuration reply brings a whole number under
 * "hthd". The object is kept across scene loads, so the number outlives the scene that fetched it.
 */
#include "ads/HttpConfig.h"

#include <exception>

#include "ads/GetWebManager.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/World.h"
#include "shell/kel/CoreManager.h"

HttpConfig* HttpConfig::Instance() {
    return engine::World::running("HttpConfig::Instance()").singleton<HttpConfig>();
}

void HttpConfig::awake() {
    world().takeOverSingleton(*this);
    world().keepAcrossLoads(object());
}

void HttpConfig::start() {
    engine::Log::debug("CoreADManager获取广告配置数据");
    Kel::CoreManager* core = Kel::CoreManager::Instance();
    if (!core) return;
    // The callback holds a handle, not a bare pointer, so a reply that arrives after this
    // component is gone finds null and is dropped.
    core->getGameConfigCallFun = [self = engine::handleOf(this)](bool result) {
        if (HttpConfig* c = self.get()) c->OnConfig(result);
    };
    core->InitGameConfig(1);
}

void HttpConfig::OnConfig(bool result) {
    try {
        Kel::CoreManager* core = Kel::CoreManager::Instance();
        std::string value = core ? core->GetConfigValue("hthd") : std::string();
        engine::Log::debug(std::string("CoreADManager,result: ") + (result ? "True" : "False") +
                           ",hthd:" + value);
        // A failed fetch is still logged above, but the number stays as it was.
        if (!result) return;
        if (world().device().isEditor()) {
            _Hthd = 5;
        } else if (auto number = parseInt32(value)) {
            _Hthd = *number;
        }
    } catch (const std::exception& e) {
        engine::Log::error(e.what());
    }
}
