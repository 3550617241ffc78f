#pragma once
// The preference store: one flat namespace of keys, each holding a 32-bit signed integer or a text.
// Writes land in memory at once and become durable on save() (the "flush"), which is all-or-nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using PrefValue = std::variant<int32_t, std::string>;

class Prefs {
public:
    virtual ~Prefs() = default;

    // A key holds one type: asking for the other type answers the default.
    virtual int32_t getInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    virtual std::string getString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    virtual bool hasKey(std::string_view key) const = 0;
    // Writing a key with the other type replaces its type.
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    // Makes every write so far durable at once, or none of them. False (with an error line in
    // the log) when the store could not be written; the in-memory state is kept for a later try.
    virtual bool save() = 0;
    // Every key with its value, sorted by key (script dump, tests).
    virtual std::vector<std::pair<std::string, PrefValue>> entries() const = 0;
};

// Keeps everything in memory; save() always succeeds. For tests.
std::unique_ptr<Prefs> makeMemoryPrefs();

}  // namespace engine
