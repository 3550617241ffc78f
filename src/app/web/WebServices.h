#pragma once
// The browser's own forms of the desktop's services: a new tab for the browser, and a preference
// store that writes the data folder back to IndexedDB after every save. Only the browser build
// compiles this.
#include <memory>
#include <string>

#include "engine/NullServices.h"
#include "engine/Prefs.h"

namespace web {

// Opens addresses in a new tab (window.open) and remembers them for the script dump.
class WebBrowser : public engine::RecordingBrowser {
public:
    void open(const std::string& url) override;
};

// The preference store, with every successful save followed by a write back to IndexedDB, so a
// closed tab loses nothing that was saved.
std::unique_ptr<engine::Prefs> syncedPrefs(std::unique_ptr<engine::Prefs> store);

}  // namespace web
