#pragma once
// The page around the browser build: its language and address, a new tab, the data folder's trip to
// IndexedDB, file downloads and the Notifications API. Only the browser build compiles this.
#include <filesystem>
#include <string>

namespace platform::web {

// The folder kept in IndexedDB: the page mounts it and loads it before the game starts.
inline constexpr const char* kDataDir = "/hoglet";

// Opens an address in a new tab (window.open).
void openPage(const std::string& url);
// navigator.language, e.g. "ja" or "en-US".
std::string pageLanguage();
// The page's origin, e.g. "http://127.0.0.1:8787": the game's server by default.
std::string pageOrigin();
// Writes the data folder back to IndexedDB (asynchronously; the page logs a failure).
void syncData();
// Offers a file to the player as a download under `name` (photos: PNG).
void downloadFile(const std::filesystem::path& file, const std::string& name, const std::string& type);
// Shows a notification through the Notifications API when the player has allowed it.
void showNotification(const std::string& title, const std::string& body);

}  // namespace platform::web
