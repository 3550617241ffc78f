#include "platform/PublisherSdk.h"

#include <fstream>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"
#include "platform/ActivitySwitches.h"
#include "platform/OverlayUi.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string textArg(const std::vector<engine::BridgeValue>& args, size_t i) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return "";
}

int intArg(const std::vector<engine::BridgeValue>& args, size_t i) {
    if (i < args.size())
        if (auto* v = std::get_if<int32_t>(&args[i])) return *v;
    return 0;
}

json valueJson(const engine::BridgeValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* pairs = std::get_if<engine::StringPairs>(&v)) {
        json map = json::object();
        for (const auto& [key, value] : *pairs) map[key] = value;
        return map;
    }
    return nullptr;
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// An atomic replace: the new text goes beside the file and is renamed over it.
bool writeFile(const fs::path& file, const std::string& text) {
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

}  // namespace

json SdkCall::toJson() const {
    json list = json::array();
    for (const auto& a : args) list.push_back(valueJson(a));
    return {{"method", method}, {"args", list}};
}

json PublisherEvent::toJson() const {
    json attrs = json::object();
    for (const auto& [key, value] : attributes) attrs[key] = value;
    return {{"method", method}, {"args", args}, {"attributes", attrs}};
}

PublisherSdk::PublisherSdk(const engine::Settings& settings, fs::path dataDir, ActivitySwitches& activity)
    : settings_(settings),
      dataDir_(std::move(dataDir)),
      eventsFile_(dataDir_ / "publisher-events.log"),
      stateFile_(dataDir_ / "sdk-standin.json"),
      activity_(activity) {
    loadState();
}

PublisherSdk::~PublisherSdk() = default;

void PublisherSdk::attach(engine::World& world) {
    world_ = &world;
}

engine::BridgeValue PublisherSdk::call(const std::string& method,
                                       const std::vector<engine::BridgeValue>& args) {
    calls_.push_back({method, args});
    return handle(method, args);
}

engine::BridgeValue PublisherSdk::handle(const std::string& method,
                                         const std::vector<engine::BridgeValue>& args) {
    const std::string a0 = textArg(args, 0);
    if (method == "isAdReady") return isAdReady(a0);
    if (method == "openAd") return openAd(a0), engine::BridgeValue{};
    if (method == "closeAd") return closeAd(a0), engine::BridgeValue{};
    if (method == "openYsAd") {
        openYsAd(a0, intArg(args, 1), intArg(args, 2), intArg(args, 3), intArg(args, 4));
        return {};
    }
    if (method == "initGameConfig") {
        if (world_)
            world_->postMessage("CoreManager", "GetGameConfigCallBack",
                                settings_.getString("sdk.configResult", "0"));
        return {};
    }
    if (method == "getConfigValue") return configText("sdk.config", {{"jg", "40"}, {"hthd", "5"}}, a0);
    if (method == "getCustomSwitch") return configText("sdk.customSwitches", {{"vlogo", "1"}}, a0);
    if (method == "getConfigFenloValue")
        return configText("sdk.fenlo", {{"Email", "support@hoglet.example"}, {"QQ", "123456"}}, a0);
    if (method == "openPrivacyPolicy") return openPage("privacy.html"), engine::BridgeValue{};
    if (method == "openUserAgreementByWeb") return openPage("agreement.html"), engine::BridgeValue{};
    if (method == "showYXDebugDialog") return showDebugDialog(), engine::BridgeValue{};
    if (method == "requestPermissions") return requestPermissions(a0), engine::BridgeValue{};
    if (method == "grantedPermission") return grantedPermission(a0);
    if (method == "isSupportExit") return settings_.getBool("sdk.supportExit", false);
    if (method == "openExitGame") return openExitGame(), engine::BridgeValue{};
    if (method == "applicationExit") {
        if (world_) world_->requestQuit();
        return {};
    }
    if (method == "showToast") return showToast(a0), engine::BridgeValue{};
    if (method == "TJCustomEvent" || method == "startLevel" || method == "finishLevel" ||
        method == "failLevel") {
        PublisherEvent event;
        event.method = method;
        for (const auto& arg : args) {
            if (auto* pairs = std::get_if<engine::StringPairs>(&arg))
                event.attributes = *pairs;
            else if (auto* s = std::get_if<std::string>(&arg))
                event.args.push_back(*s);
        }
        recordEvent(std::move(event));
        return {};
    }
    engine::Log::warning("publisher SDK stand-in: no method \"" + method + "\"");
    return {};
}

// --- configuration ---

std::string PublisherSdk::configText(const char* key, const json& fallback, const std::string& name) const {
    const json* table = settings_.find(key);
    const json& values = table && table->is_object() ? *table : fallback;
    auto it = values.find(name);
    if (it == values.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    return it->dump();  // numbers and switches written without quotes read as their text
}

// --- ads ---

bool PublisherSdk::isAdReady(const std::string& placement) const {
    return settings_.getBool("ads.ready." + placement, true);
}

void PublisherSdk::openAd(const std::string& placement) {
    if (!world_) return;
    if (placement == "banner") {
        if (banner_) return;
        engine::Object& root = OverlayUi::root(*world_, "SdkBanner", kSdkCardsOrder);
        OverlayUi::image(*world_, root, "banner", "Sprites/Ads/banner",
                         {0, engine::kReferenceHeight - 84, engine::kReferenceWidth, 84}, false);
        banner_ = root.handle();
        return;
    }
    std::string outcome = settings_.getString("ads.outcome." + placement, "success");
    if (outcome != "success" && outcome != "failed" && outcome != "notready") {
        engine::Log::warning("publisher SDK stand-in: ads.outcome." + placement + " \"" + outcome +
                             "\" is not success, failed or notready; showing the ad");
        outcome = "success";
    }
    if (outcome == "notready" || !isAdReady(placement)) return answerAd(placement, -1);
    if (outcome == "failed") return answerAd(placement, 1);
    if (ad_) {
        // One full-screen ad at a time: a second one fails to play.
        engine::Log::warning("publisher SDK stand-in: " + placement + " asked while " + ad_->placement +
                             " is up");
        return answerAd(placement, 1);
    }

    bool rewarded = false;
    if (const json* list = settings_.find("ads.rewardedPlacements"); list && list->is_array()) {
        for (const auto& p : *list)
            rewarded = rewarded || (p.is_string() && p.get<std::string>() == placement);
    } else {
        rewarded = placement == "game_win";
    }
    engine::Object& root = OverlayUi::root(*world_, "SdkAdOverlay", kSdkAdOrder);
    OverlayUi::dim(*world_, root, 0.7f);
    engine::Rect card{30, 120, 480, 720};
    OverlayUi::image(*world_, root, "card", rewarded ? "Sprites/Ads/rewarded" : "Sprites/Ads/interstitial",
                     card);
    std::weak_ptr<int> alive = alive_;
    OverlayUi::button(*world_, root, "close", "Sprites/UI/icon_close",
                      {card.x + card.w - 72, card.y + 8, 64, 64}, "", [this, alive] {
                          if (!alive.expired()) closeFullScreen(true);
                      });
    ad_ = FullScreenAd{placement, root.handle(), world_->time().realtimeSinceStartup};
    world_->postMessage("ADManager", "AdStart", "true#" + placement);
}

void PublisherSdk::answerAd(const std::string& placement, int adResult) {
    if (!world_) return;
    json param = {{"palatformName", "hoglet-standin"},
                  {"adName", placement},
                  {"adResult", adResult},
                  {"msg", adResult == 0   ? "closed"
                          : adResult == 1 ? "failed"
                                          : "not ready"}};
    world_->postMessage("ADManager", "VideoCallBack", param.dump());
}

void PublisherSdk::closeFullScreen(bool answer) {
    if (!ad_) return;
    FullScreenAd ad = std::move(*ad_);
    ad_.reset();
    closeOverlay(ad.root);
    if (answer) answerAd(ad.placement, 0);
}

bool PublisherSdk::closeShownAd() {
    if (!ad_) return false;
    closeFullScreen(true);
    return true;
}

std::optional<std::string> PublisherSdk::shownAd() const {
    if (ad_) return ad_->placement;
    return std::nullopt;
}

bool PublisherSdk::bannerShown() const {
    return static_cast<bool>(banner_);
}

void PublisherSdk::closeAd(const std::string& placement) {
    if (placement == "banner") return closeOverlay(banner_);
    if (auto it = cards_.find(placement); it != cards_.end()) {
        closeOverlay(it->second);
        cards_.erase(it);
        return;
    }
    if (ad_ && ad_->placement == placement) closeFullScreen(true);
}

void PublisherSdk::openYsAd(const std::string& placement, int w, int h, int x, int y) {
    if (!world_) return;
    // Back from the screen pixels the game measured (screen size over the canvas) to canvas units.
    float sx = world_->screen().width() > 0 ? engine::kReferenceWidth / world_->screen().width() : 1;
    float sy = world_->screen().height() > 0 ? engine::kReferenceHeight / world_->screen().height() : 1;
    engine::Rect rect{x * sx, y * sy, w * sx, h * sy};
    if (auto it = cards_.find(placement); it != cards_.end()) closeOverlay(it->second);
    engine::Object& root = OverlayUi::root(*world_, "SdkCard_" + placement, kSdkCardsOrder);
    OverlayUi::image(*world_, root, "card",
                     placement == "mini_video" ? "Sprites/Ads/promo" : "Sprites/Ads/native", rect, false);
    cards_[placement] = root.handle();
}

std::map<std::string, engine::Rect> PublisherSdk::cards() const {
    std::map<std::string, engine::Rect> out;
    for (const auto& [name, root] : cards_) {
        engine::Object* object = root.get();
        if (!object) continue;
        if (engine::Object* card = object->findDescendant("card"))
            if (auto* r = card->getComponent<engine::UIRect>()) out[name] = r->rect();
    }
    return out;
}

// --- toasts ---

void PublisherSdk::showToast(const std::string& text) {
    toasts_.push_back(text);
    engine::Log::debug("toast: " + text);
    if (!world_) return;
    for (auto& view : toastViews_) closeOverlay(view.root);
    toastViews_.clear();
    engine::Object& root = OverlayUi::root(*world_, "SdkToast", kSdkToastOrder);
    engine::Rect r{70, 760, 400, 72};
    OverlayUi::image(*world_, root, "toast", "Sprites/UI/toast", r, false);
    OverlayUi::label(*world_, root, "text", text, r, 24);
    toastViews_.push_back(
        {root.handle(), world_->time().realtimeSinceStartup + settings_.getDouble("sdk.toastSeconds", 2)});
}

// --- permissions ---

std::string PublisherSdk::rememberedPermission(const std::string& permission) const {
    auto it = permissions_.find(permission);
    return it == permissions_.end() ? "" : it->second;
}

bool PublisherSdk::grantedPermission(const std::string& permission) const {
    std::string mode = settings_.getString("permissions.storage", "ask");
    if (mode == "granted") return true;
    if (mode == "denied") return false;
    return rememberedPermission(permission) == "granted";
}

void PublisherSdk::requestPermissions(const std::string& joined) {
    std::vector<std::string> names = split(joined, '#');
    std::string mode = settings_.getString("permissions.storage", "ask");
    if (mode != "ask" && mode != "granted" && mode != "denied") {
        engine::Log::warning("publisher SDK stand-in: permissions.storage \"" + mode +
                             "\" is not ask, granted or denied; asking");
        mode = "ask";
    }
    if (mode != "ask") return answerPermissions(names, mode == "granted");
    bool allGranted = true, anyDenied = false;
    for (const auto& name : names) {
        std::string known = rememberedPermission(name);
        allGranted = allGranted && known == "granted";
        anyDenied = anyDenied || known == "denied";
    }
    // A remembered answer is given again without asking, as the phone does after the first time.
    if (allGranted || anyDenied) return answerPermissions(names, allGranted);
    if (!world_) return;
    promptPermissions_ = names;
    if (permissionPrompt_) return;
    engine::Object& root = OverlayUi::root(*world_, "SdkPermissionPrompt", kSdkDialogOrder);
    root.addComponent<engine::PanelMarker>("permission");
    OverlayUi::dim(*world_, root, 0.5f);
    OverlayUi::image(*world_, root, "panel", "Sprites/UI/panel_small", {30, 320, 480, 320});
    OverlayUi::label(*world_, root, "text",
                     "Allow Hoglet to save photos to this device?\n允许 Hoglet 将照片保存到此设备吗？",
                     {60, 350, 420, 160}, 24);
    std::weak_ptr<int> alive = alive_;
    auto answer = [this, alive](bool granted) {
        if (alive.expired()) return;
        std::vector<std::string> asked = std::move(promptPermissions_);
        promptPermissions_.clear();
        for (const auto& name : asked) permissions_[name] = granted ? "granted" : "denied";
        saveState();
        closeOverlay(permissionPrompt_);
        answerPermissions(asked, granted);
    };
    OverlayUi::button(*world_, root, "deny", "Sprites/UI/button", {60, 540, 190, 72}, "Deny 拒绝",
                      [answer] { answer(false); });
    OverlayUi::button(*world_, root, "allow", "Sprites/UI/button", {290, 540, 190, 72}, "Allow 允许",
                      [answer] { answer(true); });
    permissionPrompt_ = root.handle();
}

void PublisherSdk::answerPermissions(const std::vector<std::string>& names, bool granted) {
    if (!world_) return;
    json list = json::array();
    for (const auto& name : names) list.push_back({{"permission", name}, {"grantResult", granted ? 0 : -1}});
    json answer = {{"requestCode", 1}, {"status", granted ? 0 : 1}, {"list", list}};
    world_->postMessage("CoreManager", "RequestPermissionsCallBack", answer.dump());
}

bool PublisherSdk::permissionPromptShown() const {
    return static_cast<bool>(permissionPrompt_);
}

void PublisherSdk::loadState() {
    std::error_code ec;
    if (!fs::exists(stateFile_, ec)) return;
    std::ifstream in(stateFile_);
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        fs::path aside = stateFile_;
        aside += ".bad";
        fs::rename(stateFile_, aside, ec);
        engine::Log::warning("publisher SDK stand-in: " + stateFile_.string() + " is unreadable; kept as " +
                             aside.string());
        return;
    }
    if (auto it = j.find("permissions"); it != j.end() && it->is_object())
        for (auto& [name, value] : it->items())
            if (value.is_string() && (value == "granted" || value == "denied")) permissions_[name] = value;
}

void PublisherSdk::saveState() const {
    json j = {{"permissions", permissions_}};
    if (!writeFile(stateFile_, j.dump(1) + "\n"))
        engine::Log::error("publisher SDK stand-in: cannot write " + stateFile_.string());
}

// --- dialogs and pages ---

void PublisherSdk::openExitGame() {
    if (!world_ || exitDialog_) return;
    engine::Object& root = OverlayUi::root(*world_, "SdkExitDialog", kSdkDialogOrder);
    root.addComponent<engine::PanelMarker>("sdkexit");
    OverlayUi::dim(*world_, root, 0.5f);
    OverlayUi::image(*world_, root, "panel", "Sprites/UI/panel_small", {30, 320, 480, 320});
    OverlayUi::label(*world_, root, "text", "Leave the game?\n确定退出游戏吗？", {60, 350, 420, 160}, 26);
    std::weak_ptr<int> alive = alive_;
    OverlayUi::button(*world_, root, "close", "Sprites/UI/button", {60, 540, 190, 72}, "Cancel 取消",
                      [this, alive] {
                          if (!alive.expired()) closeOverlay(exitDialog_);
                      });
    OverlayUi::button(*world_, root, "exit", "Sprites/UI/button", {290, 540, 190, 72}, "Exit 退出",
                      [this, alive] {
                          if (alive.expired()) return;
                          closeOverlay(exitDialog_);
                          if (world_) world_->requestQuit();
                      });
    exitDialog_ = root.handle();
}

bool PublisherSdk::exitDialogShown() const {
    return static_cast<bool>(exitDialog_);
}

void PublisherSdk::showDebugDialog() {
    if (!world_ || debugDialog_) return;
    auto onOff = [](bool v) { return std::string(v ? "on" : "off"); };
    std::string text = "SDK debug\n";
    text += "debug menu (ISDEBGMENU): " + onOff(activity_.debugMenu) + "\n";
    text += "review mode (IsPingCe): " + onOff(activity_.reviewMode) + "\n";
    text += "logging (LOGENABLE): " + onOff(activity_.logEnable) + "\n";
    text += "driving ad (GETDRIVINGAD): " + onOff(activity_.drivingAd) + "\n";
    text += "e-mail line (GetEmailVivo): " + onOff(activity_.emailVivo) + "\n";
    text += "QQ line (GetEmailOppo): " + onOff(activity_.emailOppo) + "\n";
    text += "own exit dialog: " + onOff(settings_.getBool("sdk.supportExit", false)) + "\n";
    text += "storage permission: " + settings_.getString("permissions.storage", "ask");
    engine::Object& root = OverlayUi::root(*world_, "SdkDebugDialog", kSdkDialogOrder);
    root.addComponent<engine::PanelMarker>("sdkdebug");
    OverlayUi::dim(*world_, root, 0.5f);
    OverlayUi::image(*world_, root, "panel", "Sprites/UI/panel", {30, 160, 480, 640});
    OverlayUi::label(*world_, root, "switches", text, {60, 190, 420, 480}, 22);
    std::weak_ptr<int> alive = alive_;
    OverlayUi::button(*world_, root, "close", "Sprites/UI/button", {175, 690, 190, 72}, "Close 关闭",
                      [this, alive] {
                          if (!alive.expired()) closeOverlay(debugDialog_);
                      });
    debugDialog_ = root.handle();
}

bool PublisherSdk::debugDialogShown() const {
    return static_cast<bool>(debugDialog_);
}

void PublisherSdk::openPage(const std::string& file) {
    if (!world_) return;
    std::error_code ec;
    fs::path page = fs::absolute(world_->resources().root() / "Pages" / file, ec);
    if (ec || !fs::is_regular_file(page, ec)) {
        engine::Log::error("publisher SDK stand-in: the page " +
                           (world_->resources().root() / "Pages" / file).string() + " is missing");
        return;
    }
    world_->browser().open("file://" + page.string());
}

// --- analytics events ---

void PublisherSdk::recordEvent(PublisherEvent event) {
    json line = event.toJson();
    if (world_) line["time"] = engine::formatLocalIso8601(world_->clock(), world_->clock().now());
    std::ofstream out(eventsFile_, std::ios::app);
    out << line.dump() << '\n';
    if (!out) engine::Log::error("publisher SDK stand-in: cannot append to " + eventsFile_.string());
    events_.push_back(std::move(event));
}

// --- records and frames ---

std::vector<SdkCall> PublisherSdk::takeCalls() {
    std::vector<SdkCall> out(calls_.begin() + static_cast<std::ptrdiff_t>(callsTaken_), calls_.end());
    callsTaken_ = calls_.size();
    return out;
}

std::vector<std::string> PublisherSdk::takeToasts() {
    std::vector<std::string> out(toasts_.begin() + static_cast<std::ptrdiff_t>(toastsTaken_), toasts_.end());
    toastsTaken_ = toasts_.size();
    return out;
}

void PublisherSdk::closeOverlay(engine::Handle<engine::Object>& root) {
    if (engine::Object* object = root.get(); object && world_ && !object->destroyPending())
        world_->destroy(*object);
    root.reset();
}

void PublisherSdk::frame(engine::World& world) {
    double now = world.time().realtimeSinceStartup;
    // An overlay removed from under us (it should not be) counts as closed, so its result still comes.
    if (ad_ && !ad_->root) closeFullScreen(true);
    if (ad_ && now - ad_->openedAt >= settings_.getDouble("ads.autoCloseSeconds", 5)) closeFullScreen(true);
    std::erase_if(toastViews_, [&](Toast& toast) {
        if (now < toast.until && toast.root) return false;
        closeOverlay(toast.root);
        return true;
    });
}

}  // namespace platform
