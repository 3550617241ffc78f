#pragma once
// The growth album's records: beside each photo a small note with the pet it shows, its day count
// and size when it was taken, and in the store the pet's milestones (adoption, each move to a bigger
// home, the day its first death was forgiven). Listing reads only the folder and the notes; the
// pictures themselves are read when a page shows them, and kept in a small cache.
//
// The photos folder is the player's own: anything may turn up in it. A note is read only when it is
// a regular file of at most kMaxNoteBytes (a pipe, a device, a folder or a link in its place is
// never opened for reading, so none can hold up or hide the album), and only values this game could
// have written are taken from it; a note that fails either hides its own photo's details, nothing
// else.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Clock.h"

namespace engine {
class World;
class Prefs;
}  // namespace engine

namespace album {

inline constexpr const char* kMilestonesKey = "album.milestones";
inline constexpr const char* kSetting = "album.enabled";
// The largest note read: ours are about 200 bytes.
inline constexpr size_t kMaxNoteBytes = 64 * 1024;
// The largest picture read for a page: a photo of a 16384-pixel window is well below it.
inline constexpr size_t kMaxPictureBytes = 256 * 1024 * 1024;

// The album is on (the setting album.enabled, default true): notes and milestones are kept.
bool enabled(const engine::World& world);

// Whose photo it is. The adoption moment tells pets apart (two may share a name, never an adoption).
struct Pet {
    std::string name;
    std::optional<engine::Instant> adopted;
    std::string adoptedText;  // the moment as the note keeps it: local ISO 8601
};

// What a photo's note says.
struct Note {
    int day = 1;
    std::string size;     // as the size label shows it, e.g. "5.200000cm"
    std::string takenAt;  // local ISO 8601
    // Notes written before photos said whose they were have none.
    std::optional<Pet> pet;
};

struct Photo {
    std::filesystem::path file;
    std::optional<int> day;  // from the note; none for a photo without a readable one
    std::string size;        // e.g. "5.2cm", "" without a note
    std::string takenAt;     // local ISO 8601, "" without a note
    std::optional<Pet> pet;  // from the note
    // When it was taken: the note's moment, else the file's time (the album's order).
    engine::Instant when{};
};

struct Milestone {
    std::string kind;  // "adoption", "home" or "forgiven"
    int day = 1;
    int level = 0;   // "home": the new home's level
    std::string at;  // local ISO 8601
};

// A file's bytes, read only when it is a regular file of at most `maxBytes`: a pipe, device or
// folder is never read (nor, with `followLinks` false, anything behind a link). Null otherwise.
std::optional<std::string> readRegularFile(const std::filesystem::path& file, size_t maxBytes,
                                           bool followLinks);

// Where the album finds its photos: the only way it reaches their files. The desktop keeps them in
// a folder (PhotoFolder); a home of another kind gives its own.
class PhotoFiles {
public:
    struct Entry {
        std::string name;         // the photo's file name, e.g. "202415839.png"
        engine::Instant written;  // when the file was written
    };
    virtual ~PhotoFiles() = default;
    // Every photo: each regular file named *.png, in no particular order.
    virtual std::vector<Entry> list() const = 0;
    // The text of the note beside photo `name`, or null when there is none that may be read.
    virtual std::optional<std::string> readNote(const std::string& name) const = 0;
    // The picture's bytes, or null.
    virtual std::shared_ptr<const std::vector<unsigned char>> readPicture(const std::string& name) const = 0;
    // Where photo `name` lies (what the album reports and caches it by).
    virtual std::filesystem::path pathOf(const std::string& name) const = 0;
};

class PhotoFolder final : public PhotoFiles {
public:
    explicit PhotoFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::vector<Entry> list() const override;
    std::optional<std::string> readNote(const std::string& name) const override;
    std::shared_ptr<const std::vector<unsigned char>> readPicture(const std::string& name) const override;
    std::filesystem::path pathOf(const std::string& name) const override { return folder_ / name; }

private:
    std::filesystem::path folder_;
};

// The note of `photo`: the same name followed by ".json".
std::filesystem::path sidecarOf(const std::filesystem::path& photo);
// The note's text, and back: null when the text is not a note this game could have written (not
// JSON, a value missing or out of range: a day outside 1..kMaxDay, a size that is not a length in
// cm, a moment that is not an ISO 8601 time between 1970 and 2200, a pet's name that is too long or
// holds control characters).
std::string noteText(const Note& note);
std::optional<Note> parseNote(std::string_view text);
inline constexpr int kMaxDay = 99999;
// Writes it whole or not at all (the old note stays on a failure); false (logged) when it cannot.
bool writeSidecar(const std::filesystem::path& photo, const Note& note);
// Every photo, newest first.
std::vector<Photo> listPhotos(const PhotoFiles& files);
std::vector<Photo> listPhotos(const std::filesystem::path& folder);

// The album's two sections: the current pet's photos, and each earlier pet's.
struct EarlierPet {
    Pet pet;                    // the name on its newest photo; no name for photos whose notes did not say
    std::vector<Photo> photos;  // newest first
};
struct Sections {
    std::vector<Photo> current;
    std::vector<EarlierPet> earlier;  // the pet photographed last first
};
// Photos whose note names a pet go with that pet (by its adoption moment, to the second). Photos
// whose note does not say, or that have none, belong to the current pet when they were taken since
// its adoption, else to one group of earlier photos without a name.
Sections sortByPet(std::vector<Photo> photos, const Pet& current);

// Milestones of the current pet, oldest first; an adoption starts the list anew.
std::vector<Milestone> milestones(const engine::Prefs& prefs);
void recordMilestone(engine::World& world, Milestone milestone);

// The pictures the album has shown lately (at most `capacity`), read from disk on first use.
class PictureCache {
public:
    explicit PictureCache(size_t capacity = 24) : capacity_(capacity) {}
    std::shared_ptr<const std::vector<unsigned char>> get(const PhotoFiles& files, const std::string& name);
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
