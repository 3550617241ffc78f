#pragma once
// The growth album's records: beside each photo a small sidecar file with the pet's day count and
// size when it was taken, and in the store the pet's milestones (adoption, each move to a bigger
// home, the day its first death was forgiven). Listing reads only the folder and the sidecars; the
// pictures themselves are read when a page shows them, and kept in a small cache.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
class Prefs;
}  // namespace engine

namespace album {

inline constexpr const char* kMilestonesKey = "album.milestones";
inline constexpr const char* kSetting = "album.enabled";

// The album is on (the setting album.enabled, default true): notes and milestones are kept.
bool enabled(const engine::World& world);

struct Photo {
    std::filesystem::path file;
    std::optional<int> day;  // from the sidecar; none for a photo without one
    std::string size;        // e.g. "5.2cm", "" without a sidecar
    std::string takenAt;     // local ISO 8601, "" without a sidecar
};

struct Milestone {
    std::string kind;  // "adoption", "home" or "forgiven"
    int day = 1;
    int level = 0;   // "home": the new home's level
    std::string at;  // local ISO 8601
};

// The sidecar of `photo`: the same name followed by ".json".
std::filesystem::path sidecarOf(const std::filesystem::path& photo);
// Writes it; false (logged) when it cannot be written.
bool writeSidecar(const std::filesystem::path& photo, int day, const std::string& size,
                  const std::string& takenAt);
// Every PNG in `folder`, newest first (the sidecar's moment, else the file's time).
std::vector<Photo> listPhotos(const std::filesystem::path& folder);

// Milestones of the current pet, oldest first; an adoption starts the list anew.
std::vector<Milestone> milestones(const engine::Prefs& prefs);
void recordMilestone(engine::World& world, Milestone milestone);

// The pictures the album has shown lately (at most `capacity`), read from disk on first use.
class PictureCache {
public:
    explicit PictureCache(size_t capacity = 24) : capacity_(capacity) {}
    std::shared_ptr<const std::vector<unsigned char>> get(const std::filesystem::path& file);
    size_t size() const { return entries_.size(); }
    size_t reads() const { return reads_; }

private:
    size_t capacity_;
    size_t reads_ = 0;
    unsigned long tick_ = 0;
    struct Entry {
        std::shared_ptr<const std::vector<unsigned char>> bytes;
        unsigned long used = 0;
    };
    std::map<std::filesystem::path, Entry> entries_;
};

}  // namespace album
