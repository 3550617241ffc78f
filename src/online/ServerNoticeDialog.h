#pragma once
// The dialog that shows one server notice: its text, with a picture from the server when it has
// one, and the buttons "ok" (opens the notice's link) and "close". Built from "Prefab/ServerNoticeDialog".
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/render/Tween.h"
#include "engine/ui/UI.h"
#include "online/ServerNoticeData.h"

class ServerNoticeDialog : public engine::Component {
public:
    static constexpr const char* TEMPLATE_PATH = "Prefab/ServerNoticeDialog";

    // Set up in the template.
    engine::Handle<engine::RawImage> rawImage;
    engine::Handle<engine::Text> bodyTextWithImage;
    engine::Handle<engine::Text> bodyTextOnly;
    engine::Handle<engine::Tween> utScale;

    serverNoticeData data;

    // Creates the dialog from its template as a top-level object, fills it and brings it in. Null
    // (with an error line) when the template is missing.
    static ServerNoticeDialog* Show(const serverNoticeData& notice);

    void SetData(const serverNoticeData& notice);
    void Show();
    // Bound to the buttons: "ok" opens link_url when the whole of it is a valid http or https address
    // (online::isWebAddress); every name closes the dialog.
    void OnButtonClick(const std::string& buttonName);

    // Where the picture of `notice` (of the notice list in language `lang`) is loaded from: its own
    // address, or, `throughServer` (the browser game, which may read no other site), the server's
    // copy at SERVER_NOTICE_PICTURE_URL when the picture is on another site than the server.
    static std::string PictureAddress(const serverNoticeData& notice, const std::string& lang,
                                      bool throughServer);

private:
    engine::Routine LoadImage(std::string url);
};
