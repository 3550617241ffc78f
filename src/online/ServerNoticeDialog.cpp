#include "online/ServerNoticeDialog.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "base/UrlEncode.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PictureCheck.h"
#include "engine/World.h"
#include "online/Define.h"
#include "online/OnlineText.h"
#include "text/StringMasterManager.h"

namespace {

// "scheme://host[:port]" of an address, in lower case ("" when it has none).
std::string originOf(const std::string& address) {
    size_t scheme = address.find("://");
    if (scheme == std::string::npos) return "";
    size_t end = address.find_first_of("/?#", scheme + 3);
    std::string origin = address.substr(0, end);
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return origin;
}

void setShown(engine::Component* c, bool shown) {
    if (c) c->object().setActive(shown);
}

}  // namespace

ServerNoticeDialog* ServerNoticeDialog::Show(const serverNoticeData& notice) {
    engine::World& world = engine::World::running("ServerNoticeDialog::Show()");
    engine::Object* root = world.instantiate(TEMPLATE_PATH, nullptr);
    auto* dialog = root ? root->getComponent<ServerNoticeDialog>() : nullptr;
    if (!dialog) {
        engine::Log::error(std::string("server notices: the template ") + TEMPLATE_PATH +
                           " has no ServerNoticeDialog");
        if (root) world.destroy(*root);
        return nullptr;
    }
    dialog->SetData(notice);
    dialog->Show();
    return dialog;
}

void ServerNoticeDialog::SetData(const serverNoticeData& notice) {
    data = notice;
    // An absent image_url counts as a picture whose address is missing: the picture layout with
    // nothing loaded. Only the empty text means "no picture".
    if (!data.image_url || !data.image_url->empty()) {
        if (auto* label = bodyTextWithImage.get()) label->text = data.text.value_or("");
        setShown(bodyTextWithImage.get(), true);
        setShown(bodyTextOnly.get(), false);
#ifdef __EMSCRIPTEN__
        constexpr bool throughServer = true;
#else
        constexpr bool throughServer = false;
#endif
        if (data.image_url)
            startRoutine(LoadImage(
                PictureAddress(data, StringMasterManager::Instance()->GetCurrentLangName(), throughServer)));
    } else {
        if (auto* label = bodyTextOnly.get()) label->text = data.text.value_or("");
        setShown(bodyTextOnly.get(), true);
        setShown(bodyTextWithImage.get(), false);
        setShown(rawImage.get(), false);
    }
}

engine::Routine ServerNoticeDialog::LoadImage(std::string url) {
    auto reply = std::make_shared<engine::HttpResponse>();
    // The request is a named local: g++ 12 destroys temporaries inside a co_await expression twice.
    engine::HttpRequest request{url, Define::get().SERVER_TIMEOUT_SECONDS,
                                Define::get().SERVER_MAX_PICTURE_BYTES};
    co_await engine::httpGet(world().http(), request, reply);
    if (!reply->ok()) {
        engine::Log::debug("server notices: picture not loaded: " +
                           (reply->networkError ? reply->error : "HTTP " + std::to_string(reply->status)));
        co_return;
    }
    // Status 200 and an image type say nothing about whether every byte arrived: the picture is shown
    // only when the whole of it decodes.
    std::string why;
    if (!engine::checkPicture(reply->body, &why)) {
        engine::Log::debug("server notices: picture not loaded: " + why);
        co_return;
    }
    if (auto* image = rawImage.get())
        image->setTexture(
            std::make_shared<const std::vector<unsigned char>>(reply->body.begin(), reply->body.end()));
}

std::string ServerNoticeDialog::PictureAddress(const serverNoticeData& notice, const std::string& lang,
                                               bool throughServer) {
    const std::string own = notice.image_url.value_or("");
    const Define& define = Define::get();
    if (!throughServer || !notice.id || originOf(own) == originOf(define.SERVER_NOTICE_ROOT_URL)) return own;
    return define.SERVER_NOTICE_PICTURE_URL + "&lang=" + base::urlEncode(lang) +
           "&id=" + base::urlEncode(*notice.id);
}

void ServerNoticeDialog::Show() {
    if (auto* tween = utScale.get()) tween->playForward();
}

void ServerNoticeDialog::OnButtonClick(const std::string& buttonName) {
    if (buttonName == "ok") {
        // Only a web page is opened: the notice comes from outside, and any other scheme (a file, an
        // intent, a script) is not something a notice may make the device do. The whole text must be
        // one valid address: a space or line break could end it early for whatever opens it and pass
        // the rest on as something else (an option to the browser, a second address).
        const std::string link = data.link_url.value_or("");
        if (online::isWebAddress(link))
            world().browser().open(link);
        else
            engine::Log::warning("server notices: the link is not an http or https address; not opened: " +
                                 link);
    }
    world().destroy(object());
}
