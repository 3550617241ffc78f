// The script mode's online parts: waiting for web requests, and dump fields for the save transfer,
// the server notices and network time.
#include <chrono>
#include <thread>

#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "engine/BinaryDate.h"
#include "engine/Http.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "online/DataTransferManager.h"
#include "online/Define.h"
#include "online/ServerNoticeDialog.h"
#include "online/TransferQrCard.h"
#include "online/WTToolTimeManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

}  // namespace

void registerOnlineCommands(ScriptRunner& r) {
    // wait-http [SECONDS]: steps frames until no web request is in flight (at most SECONDS of real
    // time, default 30), then two more frames so that what the answers started is on screen. The
    // game clock moves one frame (1/60 s) per step while it waits, so how far it moves depends on
    // how fast the server answers.
    r.addCommand("wait-http", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        double limit = c.args.empty() ? 30 : c.number(0, "seconds", 0.001, 3600);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        while (app.world().http().inFlight() > 0) {
            if (std::chrono::steady_clock::now() > deadline)
                throw ScriptError("wait-http: requests still in flight after " + std::to_string(limit) +
                                  " s");
            app.frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 2; ++i) app.frame(kFrame);
        return nlohmann::json{{"http", "idle"}};
    });

    r.addDumpField("transfer", [](GameApp& app) {
        // qr: the link the upload dialog's QR code holds while it is shown, else null.
        TransferQrCard* card = TransferQrCard::Current(app.world());
        return nlohmann::json{{"userId", app.prefs().getString(DataTransferManager::USER_ID_SAVE_KEY)},
                              {"qr", card ? nlohmann::json(card->link) : nlohmann::json(nullptr)}};
    });
    r.addDumpField("notices", [](GameApp& app) {
        nlohmann::json shown = nlohmann::json::array();
        static constexpr std::string_view kPrefix = "serverNoticeResult_";
        for (const auto& [key, value] : app.prefs().entries())
            if (key.rfind(kPrefix, 0) == 0 && std::holds_alternative<int32_t>(value) &&
                std::get<int32_t>(value) == 1)
                shown.push_back(key.substr(kPrefix.size()));
        return nlohmann::json{{"shown", shown}};
    });
    // The open notice dialog: its text and how many picture bytes it shows (0: none); null when closed.
    r.addDumpField("noticeDialog", [](GameApp& app) -> nlohmann::json {
        auto* dialog = app.world().find<ServerNoticeDialog>();
        if (!dialog) return nullptr;
        const auto* image = dialog->rawImage.get();
        return {{"text", dialog->data.text.value_or("")},
                {"pictureBytes", image && image->texture ? image->texture->size() : 0}};
    });
    r.addDumpField("netTime", [](GameApp&) {
        return nlohmann::json{{"known", WTToolTimeManager::hasDetectDateTime()},
                              {"start", engine::localTimeText(WTToolTimeManager::datetimeStart())}};
    });
}
