#include "platform/WebPage.h"

#include <emscripten.h>

#include <cstdlib>

namespace platform::web {

namespace {

// JavaScript inside, which clang-format would break.
// clang-format off
EM_JS(void, hoglet_open_page, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
// clang-format on

// JavaScript inside, which clang-format would break.
// clang-format off
EM_JS(char*, hoglet_page_language, (), { return allocateUTF8(navigator.language || ""); });
// clang-format on

// JavaScript inside, which clang-format would break.
// clang-format off
EM_JS(char*, hoglet_page_origin, (), { return allocateUTF8(location.origin || ""); });
// clang-format on

// A second sync asked for while one runs is done when the first ends, so the last state always lands.
// JavaScript inside, which clang-format would break.
// clang-format off
EM_JS(void, hoglet_sync_data, (), {
    if (Module.hogletSyncing) {
        Module.hogletSyncAgain = true;
        return;
    }
    Module.hogletSyncing = true;
    FS.syncfs(false, function(error) {
        Module.hogletSyncing = false;
        if (error) console.warn("hoglet: saving to IndexedDB failed: " + error);
        else if (Module.onHogletSynced) Module.onHogletSynced();
        if (Module.hogletSyncAgain) {
            Module.hogletSyncAgain = false;
            _hoglet_sync_again();
        }
    });
});
// clang-format on

// JavaScript inside, which clang-format would break.
// clang-format off
EM_JS(void, hoglet_download, (const char* path, const char* name, const char* type), {
    var data = FS.readFile(UTF8ToString(path));
    var url = URL.createObjectURL(new Blob([data], {type: UTF8ToString(type)}));
    var link = document.createElement("a");
    link.href = url;
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
});
// clang-format on

// JavaScript inside, which clang-format would break.
// clang-format off
EM_JS(void, hoglet_notify, (const char* title, const char* body), {
    if (typeof Notification === "undefined" || Notification.permission !== "granted") return;
    new Notification(UTF8ToString(title), {body: UTF8ToString(body)});
});
// clang-format on

std::string taken(char* text) {
    std::string value = text ? text : "";
    std::free(text);
    return value;
}

}  // namespace

void openPage(const std::string& url) {
    hoglet_open_page(url.c_str());
}

std::string pageLanguage() {
    return taken(hoglet_page_language());
}

std::string pageOrigin() {
    return taken(hoglet_page_origin());
}

void syncData() {
    hoglet_sync_data();
}

void downloadFile(const std::filesystem::path& file, const std::string& name, const std::string& type) {
    hoglet_download(file.c_str(), name.c_str(), type.c_str());
}

void showNotification(const std::string& title, const std::string& body) {
    hoglet_notify(title.c_str(), body.c_str());
}

}  // namespace platform::web

extern "C" EMSCRIPTEN_KEEPALIVE void hoglet_sync_again() {
    platform::web::syncData();
}
