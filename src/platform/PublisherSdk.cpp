/*
 * Answers the game's bridge calls by method name: each call is recorded, looked up in a table
 * built at construction, and handed to the part that does the work. The parts share one context
 * holding the settings and the world. The world is absent until attach runs, and until then
 * actions that need it do nothing. The owner must also run frame regularly, because ads and toasts
 * get their time from it.
 */
#include "platform/PublisherSdk.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "platform/ActivitySwitches.h"
#include "platform/SdkDefaults.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A missing argument or one of another type reads as empty text, so a short argument list never
// reaches past its end.
std::string textArg(const std::vector<engine::BridgeValue>& args, size_t i) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return "";
}

// Only an int32_t counts: a bool or a numeric string gives 0, as does a missing argument.
int intArg(const std::vector<engine::BridgeValue>& args, size_t i) {
    if (i < args.size())
        if (auto* v = std::get_if<int32_t>(&args[i])) return *v;
    return 0;
}

// A value holding none of the four types tested here becomes JSON null, so the argument keeps its
// position in the list.
json valueJson(const engine::BridgeValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* pairs = std::get_if<engine::StringPairs>(&v)) {
        // Made an object up front, so an empty set of pairs is written as {} and not as null. A
        // repeated key keeps its last value.
        json map = json::object();
        for (const auto& [key, value] : *pairs) map[key] = value;
        return map;
    }
    return nullptr;
}

}  // namespace

json SdkCall::toJson() const {
    json list = json::array();
    for (const auto& a : args) list.push_back(valueJson(a));
    return {{"method", method}, {"args", list}};
}

// The pause comes before the quit request, so the world is already paused when asked to quit. An
// app already in the background is not paused a second time.
void SdkContext::exitApp() const {
    if (!world) return;
    if (!world->applicationPaused()) world->setApplicationPaused(true);
    world->requestQuit();
}

// Can be called again for the same overlay: an object already gone or awaiting destruction is not
// destroyed twice, and the caller's handle is cleared in every case.
void SdkContext::closeOverlay(engine::Handle<engine::Object>& root) const {
    if (engine::Object* object = root.get(); object && world && !object->destroyPending())
        world->destroy(*object);
    root.reset();
}

// The parts are handed context_ while being built, so it must stay declared before them in the
// class. The table comes after the parts because its entries call into them through this.
PublisherSdk::PublisherSdk(const engine::Settings& settings, fs::path dataDir, ActivitySwitches& activity)
    : context_{settings},
      ads_(context_, dataDir / "sdk-ads.json"),
      permissions_(context_, dataDir / "sdk-standin.json"),
      toasts_(context_),
      dialogs_(context_, activity),
      pages_(context_),
      events_(context_, dataDir / "publisher-events.log"),
      methods_(methodTable()) {}

PublisherSdk::~PublisherSdk() = default;

// The context gets its world first, since ads_ reads the world through that same context.
void PublisherSdk::attach(engine::World& world) {
    context_.world = &world;
    ads_.attach();
}

// Every method the game calls on the bridge class, by name. A method answers a value when the
// game reads one; the others answer nothing and show or send what the phone would.
std::unordered_map<std::string, PublisherSdk::Method> PublisherSdk::methodTable() {
    // Adapts an action without a result to the table's signature. The action is captured by copy
    // because the entry outlives this function.
    auto nothing = [](auto action) {
        return [action](const Args& args) {
            action(args);
            return engine::BridgeValue{};
        };
    };
    std::unordered_map<std::string, Method> table = {
        {"isAdReady", [this](const Args& a) { return engine::BridgeValue{ads_.isAdReady(textArg(a, 0))}; }},
        {"openAd", nothing([this](const Args& a) { ads_.openAd(textArg(a, 0)); })},
        {"closeAd", nothing([this](const Args& a) { ads_.closeAd(textArg(a, 0)); })},
        {"openYsAd", nothing([this](const Args& a) {
             ads_.openYsAd(textArg(a, 0), intArg(a, 1), intArg(a, 2), intArg(a, 3), intArg(a, 4));
         })},
        {"initGameConfig", nothing([this](const Args&) {
             // The configuration goes out as a message and not as the return value.
             if (context_.world)
                 context_.world->postMessage(
                     "CoreManager", "GetGameConfigCallBack",
                     context_.settings.getString("sdk.configResult", sdk_defaults::kConfigResult));
         })},
        {"getConfigValue",
         [this](const Args& a) {
             return engine::BridgeValue{configText("sdk.config", sdk_defaults::config(), textArg(a, 0))};
         }},
        {"getCustomSwitch",
         [this](const Args& a) {
             return engine::BridgeValue{
                 configText("sdk.customSwitches", sdk_defaults::customSwitches(), textArg(a, 0))};
         }},
        {"getConfigFenloValue",
         [this](const Args& a) {
             return engine::BridgeValue{configText("sdk.fenlo", sdk_defaults::fenlo(), textArg(a, 0))};
         }},
        {"openPrivacyPolicy", nothing([this](const Args&) { pages_.open("privacy.html"); })},
        {"openUserAgreementByWeb", nothing([this](const Args&) { pages_.open("agreement.html"); })},
        {"showYXDebugDialog", nothing([this](const Args&) { dialogs_.showDebugDialog(); })},
        {"requestPermissions",
         nothing([this](const Args& a) { permissions_.requestPermissions(textArg(a, 0)); })},
        {"grantedPermission",
         [this](const Args& a) {
             return engine::BridgeValue{permissions_.grantedPermission(textArg(a, 0))};
         }},
        {"isSupportExit",
         [this](const Args&) {
             return engine::BridgeValue{
                 context_.settings.getBool("sdk.supportExit", sdk_defaults::kSupportExit)};
         }},
        {"openExitGame", nothing([this](const Args&) { dialogs_.openExitGame(); })},
        {"applicationExit", nothing([this](const Args&) { context_.exitApp(); })},
        {"showToast", nothing([this](const Args& a) { toasts_.show(textArg(a, 0)); })},
    };
    // These share one action; each entry keeps its own copy of the name, so the event is logged
    // under the method that was called.
    for (const char* method : {"TJCustomEvent", "startLevel", "finishLevel", "failLevel"})
        table[method] =
            nothing([this, name = std::string(method)](const Args& a) { events_.record(name, a); });
    return table;
}

engine::BridgeValue PublisherSdk::call(const std::string& method,
                                       const std::vector<engine::BridgeValue>& args) {
    // Recorded before the lookup, so calls to unknown methods show up in the list too.
    calls_.push_back({method, args});
    if (auto it = methods_.find(method); it != methods_.end()) return it->second(args);
    engine::Log::warning("publisher SDK stand-in: no method \"" + method + "\"");
    return {};
}

// A settings object replaces the fallback as a whole; the two are not merged. With {"a": 1} in the
// settings, "a" gives "1" and "b" gives "", even if the fallback has a "b".
std::string PublisherSdk::configText(const char* key, const json& fallback, const std::string& name) const {
    const json* table = context_.settings.find(key);
    const json& values = table && table->is_object() ? *table : fallback;
    auto it = values.find(name);
    if (it == values.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    return it->dump();  // numbers and switches written without quotes read as their text
}

// Copies the tail and moves the mark; calls_ itself keeps everything. With 5 calls and 3 taken,
// this returns the last 2, and the next take is empty.
std::vector<SdkCall> PublisherSdk::takeCalls() {
    std::vector<SdkCall> out(calls_.begin() + static_cast<std::ptrdiff_t>(callsTaken_), calls_.end());
    callsTaken_ = calls_.size();
    return out;
}

// Has a mark of its own, so taking ads does not affect taking calls.
std::vector<ShownAd> PublisherSdk::takeShownAds() {
    const auto& all = ads_.shownAds();
    std::vector<ShownAd> out(all.begin() + static_cast<std::ptrdiff_t>(shownAdsTaken_), all.end());
    shownAdsTaken_ = all.size();
    return out;
}

void PublisherSdk::frame(engine::World& world) {
    // The same clock openAd stamps ads with, so an ad's age is a plain difference.
    double now = world.time().realtimeSinceStartup;
    ads_.frame(now);
    toasts_.frame(now);
}

}  // namespace platform
