/*
 * Answers permission requests from three sources in turn: a setting that grants or denies
 * outright, then the remembered answers, then a prompt on screen. Whichever decides, the reply
 * leaves through answerPermissions as one JSON message with one verdict for the whole request. The
 * constructor loads the remembered answers, and a tap on the prompt updates and saves them. An
 * answer forced by the setting is not remembered, so changing the setting back to asking brings
 * back what the player chose.
 */
#include "platform/SdkPermissionPrompt.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/ui/PanelMarker.h"
#include "platform/OverlayUi.h"
#include "platform/SdkDefaults.h"

namespace platform {

namespace {

// The phone's own permission prompt speaks the device's language, whatever the game shows.
struct PromptTexts {
    const char* question;
    const char* deny;
    const char* allow;
};

PromptTexts promptTexts(engine::SystemLanguage language) {
    switch (language) {
        case engine::SystemLanguage::Japanese:
            return {"Hoglet にこの端末への写真の保存を許可しますか？", "許可しない", "許可"};
        case engine::SystemLanguage::Korean:
            return {"Hoglet에서 이 기기에 사진을 저장하도록 허용하시겠습니까?", "거부", "허용"};
        case engine::SystemLanguage::ChineseSimplified:
            return {"允许 Hoglet 将照片保存到此设备吗？", "拒绝", "允许"};
        case engine::SystemLanguage::ChineseTraditional:
        case engine::SystemLanguage::Chinese:
            return {"允許 Hoglet 將照片儲存到此裝置嗎？", "拒絕", "允許"};
        default:
            return {"Allow Hoglet to save photos to this device?", "Deny", "Allow"};
    }
}

}  // namespace

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Keeps empty pieces between separators: "a#b" gives [a, b] and "a##b" gives [a, "", b]. Empty
// text gives no pieces at all, where the loop alone would give one empty name.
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
    std::string error;
    if (engine::writeFileAtomically(file, text, error)) return true;
    engine::Log::error("publisher SDK: " + error);
    return false;
}

}  // namespace

SdkPermissionPrompt::SdkPermissionPrompt(SdkContext& context, fs::path stateFile)
    : context_(context), stateFile_(std::move(stateFile)) {
    loadState();
}

std::string SdkPermissionPrompt::rememberedPermission(const std::string& permission) const {
    auto it = permissions_.find(permission);
    return it == permissions_.end() ? "" : it->second;
}

bool SdkPermissionPrompt::grantedPermission(const std::string& permission) const {
    std::string mode = context_.settings.getString("permissions.storage", sdk_defaults::kStoragePermission);
    if (mode == "granted") return true;
    if (mode == "denied") return false;
    // Reached for "ask" and for any unrecognised mode, which requestPermissions treats as asking
    // too.
    return rememberedPermission(permission) == "granted";
}

void SdkPermissionPrompt::requestPermissions(const std::string& joined) {
    std::vector<std::string> names = split(joined, '#');
    std::string mode = context_.settings.getString("permissions.storage", sdk_defaults::kStoragePermission);
    if (mode != "ask" && mode != "granted" && mode != "denied") {
        engine::Log::warning("publisher SDK stand-in: permissions.storage \"" + mode +
                             "\" is not ask, granted or denied; asking");
        mode = "ask";
    }
    if (mode != "ask") return answerPermissions(names, mode == "granted");
    // One remembered denial settles the whole request as denied, even for names granted before,
    // while a grant needs every name granted. With a granted and b never answered, both flags end
    // up false, so the prompt comes up for the two together. allGranted starts true, so a request
    // without names is answered as granted.
    bool allGranted = true, anyDenied = false;
    for (const auto& name : names) {
        std::string known = rememberedPermission(name);
        allGranted = allGranted && known == "granted";
        anyDenied = anyDenied || known == "denied";
    }
    // A remembered answer is given again without asking, as the phone does after the first time.
    if (allGranted || anyDenied) return answerPermissions(names, allGranted);
    engine::World* world = context_.world;
    if (!world) return;
    // Set before the check for an open prompt, so a request made while one is up swaps in its
    // names, and the tap answers those.
    asked_ = names;
    if (prompt_) return;
    engine::Object& root = OverlayUi::root(*world, "SdkPermissionPrompt", kSdkDialogOrder);
    root.addComponent<engine::PanelMarker>("permission");
    OverlayUi::dim(*world, root, 0.5f);
    OverlayUi::image(*world, root, "panel", "Sprites/UI/panel_small", {30, 320, 480, 320});
    const PromptTexts texts = promptTexts(world->device().systemLanguage());
    OverlayUi::label(*world, root, "text", texts.question, {60, 350, 420, 160}, 24);
    std::weak_ptr<int> alive = alive_;
    auto answer = [this, alive](bool granted) {
        if (alive.expired()) return;
        // The names are moved out and prompt_ is cleared before the answer is posted, so a new
        // request made in response starts afresh. The clear() is needed because a moved-from
        // vector's contents are unspecified.
        std::vector<std::string> asked = std::move(asked_);
        asked_.clear();
        for (const auto& name : asked) permissions_[name] = granted ? "granted" : "denied";
        saveState();
        context_.closeOverlay(prompt_);
        answerPermissions(asked, granted);
    };
    OverlayUi::button(*world, root, "deny", "Sprites/UI/button", {60, 540, 190, 72}, texts.deny,
                      [answer] { answer(false); });
    OverlayUi::button(*world, root, "allow", "Sprites/UI/button", {290, 540, 190, 72}, texts.allow,
                      [answer] { answer(true); });
    prompt_ = root.handle();
}

void SdkPermissionPrompt::answerPermissions(const std::vector<std::string>& names, bool granted) {
    if (!context_.world) return;
    json list = json::array();
    // Every name gets the same verdict. 0 and -1 match Android's PERMISSION_GRANTED and
    // PERMISSION_DENIED, while status uses 0 and 1.
    for (const auto& name : names) list.push_back({{"permission", name}, {"grantResult", granted ? 0 : -1}});
    json answer = {{"requestCode", 1}, {"status", granted ? 0 : 1}, {"list", list}};
    context_.world->postMessage("CoreManager", "RequestPermissionsCallBack", answer.dump());
}

void SdkPermissionPrompt::loadState() {
    std::error_code ec;
    if (!fs::exists(stateFile_, ec)) return;
    std::ifstream in(stateFile_);
    json j = engine::parseJson(std::string(std::istreambuf_iterator<char>(in), {}));
    if (j.is_discarded() || !j.is_object()) {
        fs::path aside = stateFile_;
        aside += ".bad";
        // saveState rewrites the whole file, so without this move the next answer would replace
        // the unreadable text.
        fs::rename(stateFile_, aside, ec);
        engine::Log::warning("publisher SDK stand-in: " + stateFile_.string() + " is unreadable; kept as " +
                             aside.string());
        return;
    }
    // Entries with a value other than the two known words are skipped, so those permissions count
    // as never answered.
    if (auto it = j.find("permissions"); it != j.end() && it->is_object())
        for (auto& [name, value] : it->items())
            if (value.is_string() && (value == "granted" || value == "denied")) permissions_[name] = value;
}

void SdkPermissionPrompt::saveState() const {
    json j = {{"permissions", permissions_}};
    if (!writeFile(stateFile_, j.dump(1) + "\n"))
        engine::Log::error("publisher SDK stand-in: cannot write " + stateFile_.string());
}

}  // namespace platform
