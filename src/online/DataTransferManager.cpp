#include "online/DataTransferManager.h"

#include <memory>
#include <random>

#include <nlohmann/json.hpp>

#include "base/UrlEncode.h"
#include "engine/BinaryDate.h"
#include "engine/Http.h"
#include "engine/JsonFetch.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "online/ArrivalCheck.h"
#include "online/Define.h"
#include "online/OnlineText.h"
#include "online/TransferQrCard.h"
#include "shell/Dialog.h"
#include "shell/DialogManager.h"
#include "sim/AppManager.h"
#include "sim/Player.h"
#include "sim/TimeManager.h"
#include "text/StringMasterManager.h"

namespace {

std::string text(std::string_view key) {
    return StringMasterManager::Instance()->Get(key);
}

// The scene's T, shown or not: while the pet is dying its object is hidden, and a server's answer
// must be handled the same whether the pet can be seen or not.
template <class T>
T* sceneComponent(const engine::World& world, const char* what) {
    for (T* one : world.findAll<T>(true))
        if (!one->object().destroyPending()) return one;
    engine::Log::error(std::string("missing component in scene: ") + what);
    return nullptr;
}

// A string field of a JSON object, or nullopt when it is missing or of another type.
std::optional<std::string> stringField(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The upload answers the transfer code; the restore answers the save it names.
std::string uploadShape(const nlohmann::json& reply) {
    std::optional<std::string> code = reply.is_object() ? stringField(reply, "code") : std::nullopt;
    return code && !code->empty() ? "" : "the upload reply holds no transfer code";
}

std::string restoreShape(const nlohmann::json& reply) {
    bool save = reply.is_object() && stringField(reply, "date_text") && stringField(reply, "name");
    return save ? "" : "the restore reply is not a save";
}

// What the player is told of a request that failed, in their language: that the server could not be
// reached (no connection, a cut one, no answer in time), that it could not take the request just now
// (too many tries, a failure of its own), or else what the request itself says (`refused`: for the
// restore, to check the code).
std::string failureText(const engine::JsonReply& reply, std::string_view refused) {
    // A reply over the size limit did come from somewhere: that is no connection trouble.
    if (reply.outcome == engine::JsonFetchOutcome::NoAnswer && !reply.response.tooLarge)
        return text("DIALOG_CONNECT_ERROR");
    const long status = reply.response.status;
    if (reply.outcome == engine::JsonFetchOutcome::BadStatus && (status == 429 || status >= 500))
        return text("DIALOG_SERVER_BUSY");
    return text(refused);
}

}  // namespace

std::string DataTransferManager::uploadUrl(const std::string& name, const std::string& dateText,
                                           const std::string& userId) const {
    return Define::get().DATA_TRANSFER_ADD_URL + "&name=" + base::urlEncode(name) + "&date_text=" + dateText +
           "&user_id=" + userId;
}

std::string DataTransferManager::restoreUrl(const std::string& code, const std::string& userId) const {
    // The code is what the player typed (or pasted). Sent as it stands, a "&" or "#" in it would
    // add parameters to the request or cut it short, so it is encoded like the name; a real code
    // (letters, digits, dashes) passes unchanged.
    return Define::get().DATA_TRANSFER_GET_URL + "&code=" + base::urlEncode(online::withoutLineBreaks(code)) +
           "&user_id=" + userId;
}

void DataTransferManager::AddData() {
    auto self = handleAs<DataTransferManager>();
    Dialog::ShowSelectDialog(text("DIALOG_DATA_UP_BODY"), [self](bool confirmed) {
        DataTransferManager* manager = self.get();
        if (!confirmed || !manager) return;
        auto* player = sceneComponent<Player>(manager->world(), "Player");
        auto* timeManager = sceneComponent<TimeManager>(manager->world(), "TimeManager");
        if (!player || !timeManager) {
            Dialog::ShowTitleDialog(text("DIALOG_ERROR"));
            return;
        }
        std::string url = manager->uploadUrl(player->GetPlayerName(), timeManager->getFirstSaveDateString(),
                                             manager->GetUserId());
        engine::Log::debug(url);
        manager->startRoutine(
            manager->GetJson(url, "upload", uploadShape, [self](const engine::JsonReply& reply) {
                if (auto* m = self.get()) m->onUploaded(reply);
            }));
    });
}

void DataTransferManager::onUploaded(const engine::JsonReply& reply) {
    if (!reply.ok()) {
        Dialog::ShowTitleDialog(failureText(reply, "DIALOG_ERROR"));
        return;
    }
    std::optional<std::string> code = stringField(reply.value, "code");
    DataTransferAddResult result{.title = "", .text = "", .code = *code};
    // The same code as a QR code holding the web game's restore link, for another device, on the
    // dialog once it is on screen (it may wait behind another).
    Dialog::ShowNormalDialog(
        text("DIALOG_TRASFER_CODE_GET_SUCCESS_TITLE"),
        StringMasterManager::Instance()->Get("DIALOG_TRASFER_CODE_GET_SUCCESS_BODY", result.code),
        {.onShown = [code = result.code] {
            TransferQrCard::ShowFor(engine::World::running("the transfer code's dialog"), code);
        }});
}

void DataTransferManager::StartGetData() {
    engine::Object* canvas = world().findObject("Canvas");
    if (!canvas) {
        engine::Log::error("data transfer: no \"Canvas\" object for the code-entry panel");
        return;
    }
    world().instantiate(codeInputPanelTemplate, &canvas->transform());
}

void DataTransferManager::GetData(const std::string& code) {
    auto self = handleAs<DataTransferManager>();
    // The address carries the transfer code, which restores the pet once: it is not logged. A restore
    // that got no answer is asked for once more: the server gives the same device the same save again
    // for a while, so an answer lost on the way (a cut connection, a server restarting) loses no pet.
    startRoutine(GetJson(
        restoreUrl(code, GetUserId()), "restore", restoreShape,
        [self](const engine::JsonReply& reply) {
            if (auto* m = self.get()) m->onRestored(reply);
        },
        true));
}

std::optional<DataTransferGetResult> DataTransferManager::readRestoreReply(const nlohmann::json& reply,
                                                                           const engine::Clock& clock,
                                                                           std::string& why) {
    if (std::string shape = restoreShape(reply); !shape.empty()) {
        why = shape;
        return std::nullopt;
    }
    std::string dateText = *stringField(reply, "date_text");
    std::string name = *stringField(reply, "name");
    // Checked before anything is stored: a save whose moment cannot be read must not leave the
    // new name behind on its own.
    auto binary = engine::parseBinaryDateText(dateText);
    if (!binary || !engine::isValidBinaryDate(clock, *binary)) {
        why = "the restored adoption moment is not a binary date: " + dateText.substr(0, 200);
        return std::nullopt;
    }
    // A server (or whoever answers in its place) must not plant a pet the game cannot show.
    if (auto problem = online::adoptionMomentProblem(clock, *binary)) {
        why = "the restored adoption moment is refused: " + *problem;
        return std::nullopt;
    }
    if (auto problem = online::petNameProblem(name)) {
        why = "the restored name is refused: " + *problem;
        return std::nullopt;
    }
    return DataTransferGetResult{.date_text = std::move(dateText), .name = std::move(name)};
}

void DataTransferManager::onRestored(const engine::JsonReply& reply) {
    auto fail = [] { Dialog::ShowTitleDialog(text("DIALOG_DATA_INPUT_ERROR")); };
    if (!reply.ok()) return Dialog::ShowTitleDialog(failureText(reply, "DIALOG_DATA_INPUT_ERROR"));
    std::string why;
    std::optional<DataTransferGetResult> save = readRestoreReply(reply.value, world().clock(), why);
    if (!save) {
        engine::Log::warning("data transfer: " + why);
        return fail();
    }
    auto* player = sceneComponent<Player>(world(), "Player");
    auto* timeManager = sceneComponent<TimeManager>(world(), "TimeManager");
    if (!player || !timeManager) return fail();

    const DataTransferGetResult& result = *save;
    player->SetPlayerName(result.name);
    if (!timeManager->forceSetFirstSaveDate(result.date_text)) return fail();
    // The restored pet is the one that lives on: a death or a reset under way does not take it.
    if (auto* app = sceneComponent<AppManager>(world(), "AppManager")) app->OnPetRestored();
    Dialog::SetNormalLabel();
    DialogManager::Instance()->ShowSubmitDialog(text("DIALOG_DATA_INPUT_SUCCESS"), [](bool) {
        // Every component starts afresh from the restored name and adoption moment.
        engine::World& w = engine::World::running("the restored save's reload");
        w.loadScene(w.activeScene().name);
    });
}

engine::Routine DataTransferManager::GetJson(std::string url, std::string logName, engine::JsonShape shape,
                                             std::function<void(const engine::JsonReply&)> callback,
                                             bool askAgain) {
    auto reply = std::make_shared<engine::JsonReply>();
    // A server that never answers must not leave the player waiting for ever: after the time-out
    // the request fails like any other and the player sees the failure dialog.
    // The request is a named local: g++ 12 destroys temporaries inside a co_await expression twice.
    engine::HttpRequest request{url, Define::get().SERVER_TIMEOUT_SECONDS};
    co_await engine::fetchJson(world().http(), request, reply, shape);
    if (askAgain && reply->outcome == engine::JsonFetchOutcome::NoAnswer) {
        engine::Log::debug("data transfer " + logName + " got no answer (" + reply->error +
                           "); asking again");
        reply = std::make_shared<engine::JsonReply>();
        engine::HttpRequest again{url, Define::get().SERVER_TIMEOUT_SECONDS};
        co_await engine::fetchJson(world().http(), again, reply, shape);
    }
    if (reply->outcome == engine::JsonFetchOutcome::WrongShape)
        engine::Log::warning("data transfer: " + reply->error + ": " + reply->response.body.substr(0, 200));
    else if (!reply->ok())
        engine::Log::debug("data transfer " + logName + " failed: " + reply->error);
    callback(*reply);
}

std::string DataTransferManager::GetUserId() {
    engine::Prefs& prefs = world().prefs();
    std::string id = prefs.getString(USER_ID_SAVE_KEY);
    if (!id.empty()) return id;
    // A version-4 GUID written as 32 hex digits; its first 5 (all random bits) are the id.
    std::random_device device;
    std::uniform_int_distribution<int> nibble(0, 15);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string guid;
    for (int i = 0; i < 32; ++i) guid += kHex[nibble(device)];
    guid[12] = '4';
    guid[16] = kHex[8 + nibble(device) % 4];
    id = guid.substr(0, 5);
    prefs.setString(USER_ID_SAVE_KEY, id);
    return id;
}
