#pragma once
// Moves a pet to another device. Upload: after the player confirms, the pet's name and adoption
// moment go to the developer's server, which answers a transfer code to show. Restore: the player
// types the code into the code-entry panel; the name and adoption moment it names become the current
// pet's and the main scene starts again. One per main scene; it keeps no state between requests.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/JsonFetch.h"
#include "engine/Routine.h"

namespace engine {
class Clock;
}

// The upload's answer: only `code` is shown.
struct DataTransferAddResult {
    std::string title;
    std::string text;
    std::string code;
};

// The restore's answer: the adoption moment as binary date text, exactly as uploaded, and the name.
struct DataTransferGetResult {
    std::string date_text;
    std::string name;
};

class DataTransferManager : public engine::Component {
public:
    static constexpr const char* USER_ID_SAVE_KEY = "USER_ID_SAVE_KEY";

    // The code-entry panel's template (set in the scene).
    std::string codeInputPanelTemplate = "UI/DataTransferCodeInputPanel";

    // Asks for confirmation, then uploads and shows the transfer code.
    void AddData();
    // Opens the code-entry panel under the scene's "Canvas" object.
    void StartGetData();
    // Fetches the save for `code` and restores it.
    void GetData(const std::string& code);

    // The addresses these requests use (tests and the script dump check them).
    std::string uploadUrl(const std::string& name, const std::string& dateText,
                          const std::string& userId) const;
    // The restore also names the device (its user id), so that it may ask again for a restore whose
    // answer it never got.
    std::string restoreUrl(const std::string& code, const std::string& userId) const;
    // The save in a restore reply, checked as it arrives; nullopt, with `why`, when it holds none.
    static std::optional<DataTransferGetResult> readRestoreReply(const nlohmann::json& reply,
                                                                 const engine::Clock& clock,
                                                                 std::string& why);

private:
    // Fetches `url`; a reply that fails logs why (`logName` says which request) before `callback`.
    // With `askAgain`, a request that got no answer at all (no connection, a cut one, a time-out) is
    // sent once more before the callback hears of it.
    engine::Routine GetJson(std::string url, std::string logName, engine::JsonShape shape,
                            std::function<void(const engine::JsonReply&)> callback, bool askAgain = false);
    void onUploaded(const engine::JsonReply& reply);
    void onRestored(const engine::JsonReply& reply);
    std::string GetUserId();
};
