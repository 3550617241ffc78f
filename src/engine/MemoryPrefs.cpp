// The in-memory preference store: the same rules as the durable one, nothing on disk.
#include <map>

#include "engine/Prefs.h"

namespace engine {
namespace {

// Holds each key's value as a variant in one map, so a key has one type at a time, and setting it
// with the other type replaces the old value.
class MemoryPrefs : public Prefs {
public:
    int32_t getInt(std::string_view key, int32_t defaultValue) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return defaultValue;
        // get_if answers null when the key holds another type, so a mismatch reads as the default
        // although hasKey() says true.
        const auto* value = std::get_if<int32_t>(&it->second);
        return value ? *value : defaultValue;
    }

    std::string getString(std::string_view key, std::string_view defaultValue) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::string(defaultValue);
        const auto* value = std::get_if<std::string>(&it->second);
        return value ? *value : std::string(defaultValue);
    }

    bool hasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

    void setInt(std::string_view key, int32_t value) override {
        values_.insert_or_assign(std::string(key), value);
    }

    void setString(std::string_view key, std::string_view value) override {
        values_.insert_or_assign(std::string(key), std::string(value));
    }

    // There is nothing to write out, so saving cannot fail.
    bool save() override { return true; }

    // The copy comes out in key order, because the map is sorted.
    std::vector<std::pair<std::string, PrefValue>> entries() const override {
        return {values_.begin(), values_.end()};
    }

private:
    // std::less<> lets find() take a string_view directly, without building a std::string for each
    // lookup.
    std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace

std::unique_ptr<Prefs> makeMemoryPrefs() {
    return std::make_unique<MemoryPrefs>();
}

}  // namespace engine
