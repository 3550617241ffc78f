/*
 * Carries calls and text between C++ and the page's JavaScript. Text goes in as a pointer that the
 * script decodes during the call, and comes back as a heap copy that taken() must free. The saves
 * and photos go through Module.hoglet, which the page has to set up before those calls.
 */
#include "platform/WebPage.h"

#include <emscripten.h>

#include <cstdlib>

namespace platform::web {

namespace {

// JavaScript inside, which clang-format would break.
// clang-format off
EM_JS(void, hoglet_open_page, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });

// Resolved against the page's folder: on /game/hoglet.html, "pages/privacy.html" becomes
// /game/pages/privacy.html behind the origin.
EM_JS(char*, hoglet_page_address, (const char* relative), {
    return allocateUTF8(new URL(UTF8ToString(relative), location.href).href);
});

EM_JS(char*, hoglet_page_language, (), { return allocateUTF8(navigator.language || ""); });

EM_JS(char*, hoglet_page_origin, (), { return allocateUTF8(location.origin || ""); });

EM_JS(void, hoglet_sync_data, (), { Module.hoglet.syncSaves(); });

// A flag the page has not set yet counts as 0, not loaded.
EM_JS(int, hoglet_photos_loaded, (), { return Module.hoglet.photosLoaded ? 1 : 0; });

EM_JS(void, hoglet_keep_photos, (), { Module.hoglet.syncPhotos(); });

EM_JS(void, hoglet_offer_photo, (const char* path, const char* name), {
    Module.hoglet.offerPhoto(UTF8ToString(path), UTF8ToString(name));
});

// typeof comes first because reading a missing global would throw. Without permission the
// notification is dropped, and the player is not asked.
EM_JS(void, hoglet_notify, (const char* title, const char* body), {
    if (typeof Notification === "undefined" || Notification.permission !== "granted") return;
    new Notification(UTF8ToString(title), {body: UTF8ToString(body)});
});
// clang-format on

std::string taken(char* text) {
    // Copied before the buffer is freed; a null pointer gives an empty string.
    std::string value = text ? text : "";
    std::free(text);
    return value;
}

}  // namespace

void openPage(const std::string& url) {
    hoglet_open_page(url.c_str());
}

std::string pageAddress(const std::string& relative) {
    return taken(hoglet_page_address(relative.c_str()));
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

bool photosLoaded() {
    return hoglet_photos_loaded() != 0;
}

void keepPhotos() {
    hoglet_keep_photos();
}

void offerPhoto(const std::filesystem::path& file, const std::string& name) {
    hoglet_offer_photo(file.c_str(), name.c_str());
}

void showNotification(const std::string& title, const std::string& body) {
    hoglet_notify(title.c_str(), body.c_str());
}

}  // namespace platform::web
