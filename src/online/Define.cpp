/*
 * Composes the app's addresses, store links, ids and limits from the settings, with a default for
 * a text setting that is missing or malformed. Define::build works from the bottom up: the app id
 * and server root come first, then the query string, then the request addresses joined from them,
 * and last the numeric limits. Define::get puts a per-world cache in front of build, keyed by the
 * settings version and the system language.
 */
#include "online/Define.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/CheckedCast.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "online/OnlineText.h"

namespace {

constexpr const char* kDefaultBaseUrl = "http://127.0.0.1:8787/";

// The length must match exactly, and the value stays text, so leading zeros survive. The lambda
// takes unsigned char because std::isdigit is undefined for negative values.
bool isDigits(const std::string& text, size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The app id travels unencoded in every request's query and ends the Android package name, so it
// must be a plain lower-case word.
bool isAppId(const std::string& text) {
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Lets callers append a page name directly: "host/app" becomes "host/app/", and text that already
// ends in a slash is unchanged.
std::string withSlash(std::string address) {
    if (address.empty() || address.back() != '/') address += '/';
    return address;
}

// A setting that must satisfy `valid`; anything else is reported and the default used instead.
template <class Valid>
std::string checked(const engine::Settings& settings, const char* key, const std::string& fallback,
                    Valid valid, const char* expected) {
    // A missing setting takes the default silently; only one that is present and refused is
    // logged. The fallback is never passed to `valid`, so callers must supply a good one.
    if (!settings.has(key)) return fallback;
    std::string value = settings.getString(key, fallback);
    if (valid(value)) return value;
    engine::Log::error(std::string("setting ") + key + " must be " + expected + "; using \"" + fallback +
                       "\"");
    return fallback;
}

// Adds no slash, since some callers need a page such as policy.html kept as it is; those that
// append a path wrap the result in withSlash.
std::string address(const engine::Settings& settings, const char* key, const std::string& fallback) {
    return checked(
        settings, key, fallback, [](const std::string& s) { return online::isWebAddress(s); },
        "an http:// or https:// address");
}

struct Cached {
    uint64_t settingsVersion = 0;
    engine::SystemLanguage language = engine::SystemLanguage::Unknown;
    Define define;
};

}  // namespace

Define Define::build(const engine::Settings& settings, engine::SystemLanguage systemLanguage) {
    Define d;
    d.APP_ID = checked(settings, "app.id", "hoglet", isAppId, "a lower-case word (a-z, 0-9, _)");
    d.IOS_STORE_ID = checked(
        settings, "app.iosStoreId", "1234567890", [](const std::string& s) { return isDigits(s, 10); },
        "10 digits");
    d.IMOBILE_DIALOG_PERTNER_ID = checked(
        settings, "app.imobile.partnerId", "12345", [](const std::string& s) { return isDigits(s, 5); },
        "5 digits");
    d.IMOBILE_DIALOG_MEDIA_ID = checked(
        settings, "app.imobile.mediaId", "123456", [](const std::string& s) { return isDigits(s, 6); },
        "6 digits");
    d.IMOBILE_DIALOG_SPOT_ID = checked(
        settings, "app.imobile.spotId", "1234567", [](const std::string& s) { return isDigits(s, 7); },
        "7 digits");

    d.SERVER_NOTICE_ROOT_URL = withSlash(address(settings, "server.baseUrl", kDefaultBaseUrl));
    // Begins with "?", so it must directly follow a path, and later parameters are joined with
    // "&", as ServerNotice::requestUrl does with "&lang=". By default it starts
    // "?appid=hoglet&osname=android&version=".
    d.DEFAULT_SERVAER_PARAM = "?appid=" + d.APP_ID + "&osname=" + d.OS_NAME + "&version=" + d.BUNDLE_VERSION;
    d.SERVER_NOTICE_URL = d.SERVER_NOTICE_ROOT_URL + d.DEFAULT_SERVAER_PARAM;
    d.SERVER_NOTICE_PICTURE_URL = d.SERVER_NOTICE_ROOT_URL + "noticePicture" + d.DEFAULT_SERVAER_PARAM;
    d.SERVER_ADTYPE_URL = d.SERVER_NOTICE_ROOT_URL + "adType_index" + d.DEFAULT_SERVAER_PARAM;
    d.DATA_TRANSFER_GET_URL = d.SERVER_NOTICE_ROOT_URL + "dataTransfer_get" + d.DEFAULT_SERVAER_PARAM;
    d.DATA_TRANSFER_ADD_URL = d.SERVER_NOTICE_ROOT_URL + "dataTransfer_add" + d.DEFAULT_SERVAER_PARAM;
    d.OTHER_APPS_URL = d.SERVER_NOTICE_ROOT_URL + "redirect_otherapps" + d.DEFAULT_SERVAER_PARAM;
    d.POLICY_URL = address(settings, "app.policyUrl", d.SERVER_NOTICE_ROOT_URL + "policy.html");

    // The App Store's Japanese storefront for a Japanese device, taken once, now.
    std::string iosHost = withSlash(address(settings, "app.iosStoreHost", "https://apps.apple.com/"));
    // With the default id the path is "jp/app/id1234567890" on a Japanese device and
    // "app/id1234567890" on others.
    d.IOS_STORE_URL = iosHost + (systemLanguage == engine::SystemLanguage::Japanese ? "jp/" : "") + "app/id" +
                      d.IOS_STORE_ID;
    // No dot is inserted between prefix and app id, so the prefix must bring its own:
    // "com.hoglet." and "hoglet" give "com.hoglet.hoglet". An empty prefix passes the test and
    // leaves the app id alone.
    std::string packagePrefix = settings.getString("app.packagePrefix", "com.hoglet.");
    if (!std::all_of(packagePrefix.begin(), packagePrefix.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 || c == '.' || c == '_'; })) {
        engine::Log::error(
            "setting app.packagePrefix must hold letters, digits, '.' and '_' only; using \"com.hoglet.\"");
        packagePrefix = "com.hoglet.";
    }
    d.AN_STORE_URL = address(settings, "app.androidStoreHost", "https://play.google.com/store/apps/details") +
                     "?id=" + packagePrefix + d.APP_ID;
    d.SHARE_URL_TEXT = "[iPhone] " + d.IOS_STORE_URL + "\n" + "[Android] " + d.AN_STORE_URL;

    std::vector<std::string> sources = {
        address(settings, "server.timeUrl", d.SERVER_NOTICE_ROOT_URL + "getTime"),
        address(settings, "server.timeUrlIntl", d.SERVER_NOTICE_ROOT_URL + "getTime"),
        // The third source is any plain page whose answer carries a Date header; by default the
        // server's own page, so the game talks to no third party unless configured to.
        address(settings, "server.timePage", d.SERVER_NOTICE_ROOT_URL + "otherapps.html"),
    };
    if (const auto* list = settings.find("time.sources")) {
        // Gathered apart from the defaults, so a list with one bad entry is dropped whole and the
        // three default sources stay.
        std::vector<std::string> configured;
        bool valid = list->is_array() && !list->empty();
        if (valid) {
            for (const auto& item : *list) {
                // is_string must be tested first, because get<std::string> throws on another JSON
                // type.
                if (!item.is_string() || !online::isWebAddress(item.get<std::string>())) {
                    valid = false;
                    break;
                }
                configured.push_back(item.get<std::string>());
            }
        }
        if (valid)
            sources = std::move(configured);
        else
            engine::Log::error(
                "setting time.sources must be a list of http:// or https:// addresses; using the defaults");
    }
    d.TIME_SOURCE_URLS = std::move(sources);

    namespace ns = engine::number_settings;
    d.SERVER_TIMEOUT_SECONDS = settings.number(ns::kServerTimeout);
    // A whole number of at most 1 GB: it fits a size_t even in the browser's 32 bits.
    d.SERVER_MAX_PICTURE_BYTES = static_cast<size_t>(
        engine::truncatedTo<uint32_t>(settings.number(ns::kServerMaxPicture)).value_or(8388608));
    return d;
}

namespace {

// Each world keeps its own constants.
struct CachedSlot {
    std::optional<Cached> cached;
};

}  // namespace

// The reference points into the world's cache, and a rebuild assigns over the same object, so
// pointers or iterators into its strings and list must not be kept across a settings or language
// change.
const Define& Define::get() {
    engine::World& world = engine::World::running("Define::get()");
    std::optional<Cached>& cached = world.perWorld<CachedSlot>().cached;
    const engine::Settings& settings = world.settings();
    engine::SystemLanguage language = world.device().systemLanguage();
    // Once per world, and again only when its settings change (a test may set one while it runs).
    if (!cached || cached->language != language || cached->settingsVersion != settings.version()) {
        // Defaults used for refused settings are cached too, so their errors are logged once per
        // build, not on each call.
        cached = Cached{settings.version(), language, build(settings, language)};
    }
    return cached->define;
}
