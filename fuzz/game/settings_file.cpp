// A settings file: any text is refused or becomes settings whose every reader answers without
// undefined behaviour (float-to-integer conversions, deep nesting), and the app's constants build
// from them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Json.h"
#include "engine/Settings.h"
#include "online/Define.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json j = engine::parseJson(std::string(reinterpret_cast<const char*>(data), size));
    if (j.is_discarded() || !j.is_object()) return 0;
    engine::Settings settings(std::move(j));
    for (const char* key :
         {"server.baseUrl", "server.timeoutSeconds", "server.maxReplyBytes", "server.maxPictureBytes",
          "window.fps", "window.width", "app.id", "time.sources", "a.b.c"}) {
        (void)settings.getString(key);
        (void)settings.getInt(key, 1);
        (void)settings.getDouble(key, 1);
        (void)settings.getBool(key, false);
    }
    (void)Define::build(settings, engine::SystemLanguage::Japanese);
    return 0;
}
