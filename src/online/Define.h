#pragma once
// The app's identity towards its servers and stores: version, app id, OS name, the developer's server
// and every request address derived from it, the store pages, and the time sources. Built once, on
// first use, from the settings file (nothing secret is compiled in) and never changed afterwards.
//
//   const Define& d = Define::get();
//   world.browser().open(d.AN_STORE_URL);
#include <string>
#include <vector>

#include "engine/Services.h"
#include "shell/AppVersion.h"

namespace engine {
class Settings;
}

struct Define {
    // The constants of the world in use (built on its first use; a new world with other settings,
    // as tests make, gets its own).
    static const Define& get();
    // Composes the constants from settings and the device's system language at this moment.
    static Define build(const engine::Settings& settings, engine::SystemLanguage systemLanguage);

    bool DEBUG_MODE = false;
    std::string BUNDLE_VERSION = DAVAVUD::kBundleVersion;
    std::string APP_ID;
    bool IS_JP_ONLY = false;
    std::string IOS_STORE_ID;
    std::string UNITYADS_ID;
    std::string IMOBILE_DIALOG_PERTNER_ID;
    std::string IMOBILE_DIALOG_MEDIA_ID;
    std::string IMOBILE_DIALOG_SPOT_ID;
    std::string OS_NAME = "android";
    std::string SERVER_NOTICE_ROOT_URL;
    std::string DEFAULT_SERVAER_PARAM;
    std::string SERVER_NOTICE_URL;
    // A notice's picture from the server's own address (the browser game reads no other site's).
    std::string SERVER_NOTICE_PICTURE_URL;
    std::string SERVER_ADTYPE_URL;
    std::string DATA_TRANSFER_GET_URL;
    std::string DATA_TRANSFER_ADD_URL;
    std::string OTHER_APPS_URL;
    std::string POLICY_URL;
    std::string IOS_STORE_URL;
    std::string AN_STORE_URL;
    std::string SHARE_URL_TEXT;

    // The network-time sources, asked in this order: the configuration service, the international
    // service, and a public web page read for its "Date" header only.
    std::vector<std::string> TIME_SOURCE_URLS;
    // How long a save transfer or a notice request may take before it counts as failed.
    double SERVER_TIMEOUT_SECONDS = 30;
    // The largest notice picture taken, after decoding (setting "server.maxPictureBytes"); the JSON
    // replies' limit ("server.maxReplyBytes") is the web client's own, set where it is made.
    size_t SERVER_MAX_PICTURE_BYTES = 8 * 1024 * 1024;
};
