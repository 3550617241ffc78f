#pragma once
// The page around the browser build: its language and address, a new tab, the saves' and photos'
// trips to IndexedDB, handing a photo to the player and the Notifications API. The page's own half
// is src/app/web/page/. Only the browser build compiles this.
#include <filesystem>
#include <string>

namespace platform::web {

// The folder kept in IndexedDB: the page mounts it and loads it before the game starts.
inline constexpr const char* kDataDir = "/hoglet";
// The photos and their notes, kept in IndexedDB apart from the saves: the page loads them while the
// game starts (a phone's many photos would hold up its start) and writes them back after a photo.
inline constexpr const char* kPhotosDir = "/photos";

// Opens an address in a new tab (window.open).
void openPage(const std::string& url);
// An address relative to the page's own ("pages/privacy.html" beside hoglet.html), made absolute.
std::string pageAddress(const std::string& relative);
// navigator.language, e.g. "ja" or "en-US".
std::string pageLanguage();
// The page's origin, e.g. "http://127.0.0.1:8787": the game's server by default.
std::string pageOrigin();
// Writes the saves folder back to IndexedDB (asynchronously; the page logs a failure).
void syncData();
// Whether the photos kept in IndexedDB are in the photos folder yet (no photo is written before).
bool photosLoaded();
// Writes the photos folder back to IndexedDB (asynchronously).
void keepPhotos();
// Hands a photo to the player: on a phone the share sheet (Web Share with the PNG), elsewhere a
// download under `name`.
void offerPhoto(const std::filesystem::path& file, const std::string& name);
// Shows a notification through the Notifications API when the player has allowed it.
void showNotification(const std::string& title, const std::string& body);

}  // namespace platform::web
