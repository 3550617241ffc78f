#pragma once
// The preference store: one flat namespace of keys, each holding a 32-bit signed integer or a text.
// Writes land in memory at once and become durable on save() (the "flush"), which is all-or-nothing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using PrefValue = std::variant<int32_t, std::string>;

// Something about the store that the player has to hear of, not just the log.
struct PrefsNotice {
    enum class Kind {
        // At start: the saved state exists (or may) but can be neither read nor written; nothing of it
        // is known, so the game must not go on as if it were new. The store keeps trying.
        Unavailable,
        // At start: the saved state was read in full (or there is none yet) but cannot be written (it
        // cannot be opened for writing, or the first write of the run failed); the game goes on from
        // it and the store keeps trying to write.
        CannotSave,
        // A save failed after earlier ones of the run got through (raised once until a save succeeds
        // again); what it held stays in memory and the store keeps trying to write it.
        SaveFailed,
        // After any of the three above, everything is written again.
        SavedAgain,
        // The file was damaged and moved aside; the game goes on from what could still be read.
        Damaged,
    };
    // Why the store could not be opened, in words the player can act on.
    enum class Cause { NoPermission, DiskFull, InUse, Other };
    Kind kind = Kind::Unavailable;
    Cause cause = Cause::Other;
    std::string why;                // the system's own words, for the log and the "other" case
    std::filesystem::path movedTo;  // Damaged: where the damaged file was kept
};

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

    // Notices raised since the last call, oldest first; each is handed out once.
    virtual std::vector<PrefsNotice> takeNotices() { return {}; }
    // Tries again what failed: opening a store that could not be opened, then writing what a failed
    // save left in memory. True when the store is open and holds every change.
    virtual bool retry() { return true; }
    // True while a saved state exists (or may) that could not be read: the values held meanwhile
    // were made up without it, so nothing should be built on them (a new pet least of all).
    virtual bool savedStateUnread() const { return false; }
    // Grows each time the values were replaced by the ones read from disk (a store that opened
    // late): whatever was built from the old values has to be built again.
    virtual uint64_t reloadCount() const { return 0; }
};

// Keeps everything in memory; save() always succeeds. For tests.
std::unique_ptr<Prefs> makeMemoryPrefs();

}  // namespace engine
