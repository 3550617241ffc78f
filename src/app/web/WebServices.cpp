/*
 * Adapts two services to a browser page. Preference calls are passed on to a wrapped store, with a
 * sync of the page's data added after a successful save. Addresses are recorded and logged, and
 * just those with a web scheme go on to be opened.
 */
#include "app/web/WebServices.h"

#include "engine/Log.h"
#include "platform/WebPage.h"

namespace web {

namespace {

class SyncedPrefs : public engine::Prefs {
public:
    explicit SyncedPrefs(std::unique_ptr<engine::Prefs> store) : store_(std::move(store)) {}
    int32_t getInt(std::string_view key, int32_t defaultValue) const override {
        return store_->getInt(key, defaultValue);
    }
    std::string getString(std::string_view key, std::string_view defaultValue) const override {
        return store_->getString(key, defaultValue);
    }
    bool hasKey(std::string_view key) const override { return store_->hasKey(key); }
    void setInt(std::string_view key, int32_t value) override { store_->setInt(key, value); }
    void setString(std::string_view key, std::string_view value) override { store_->setString(key, value); }
    bool save() override {
        bool saved = store_->save();
        // The sync comes after the store's own write, since it can only carry over what has been
        // written; a failed save skips it and still answers false.
        if (saved) platform::web::syncData();
        return saved;
    }
    std::vector<std::pair<std::string, engine::PrefValue>> entries() const override {
        return store_->entries();
    }
    std::vector<engine::PrefsNotice> takeNotices() override { return store_->takeNotices(); }
    bool retry() override {
        // Only a retry that wrote what had failed has something new to sync.
        bool saved = store_->retry();
        if (saved && !lastRetrySaved_) platform::web::syncData();
        lastRetrySaved_ = saved;
        return saved;
    }
    bool savedStateUnread() const override { return store_->savedStateUnread(); }
    uint64_t reloadCount() const override { return store_->reloadCount(); }

private:
    std::unique_ptr<engine::Prefs> store_;
    bool lastRetrySaved_ = true;
};

}  // namespace

void WebBrowser::open(const std::string& url) {
    // Runs before the scheme check, so a refused address reaches the recorder too.
    RecordingBrowser::open(url);
    engine::Log::debug("open in browser: " + url);
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        engine::Log::warning("not opening an address that is not http or https: " + url);
        return;
    }
    platform::web::openPage(url);
}

// Takes over the store, which must not be null: the wrapper's calls use it unchecked.
std::unique_ptr<engine::Prefs> syncedPrefs(std::unique_ptr<engine::Prefs> store) {
    return std::make_unique<SyncedPrefs>(std::move(store));
}

}  // namespace web
