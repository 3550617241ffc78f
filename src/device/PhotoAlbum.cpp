/*
 * Keeps the growth album's records: a JSON note beside each photo and a JSON array of milestones
 * in the prefs. listPhotos takes the entries of a PhotoFiles, parses the note of each and sorts
 * the result newest first, and sortByPet relies on that order when it splits the photos by pet.
 * What a note holds is checked field by field, and one bad field drops the whole note while its
 * photo stays listed. Pictures are not touched by listing; PictureCache reads them on request.
 */
#include "device/PhotoAlbum.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/World.h"

namespace fs = std::filesystem;

namespace album {

namespace {

// The moments a note may hold: a photo of this game was taken between these.
const engine::Instant kEarliest = engine::Instant{std::chrono::sys_days{std::chrono::year{1970} / 1 / 1}};
const engine::Instant kLatest = engine::Instant{std::chrono::sys_days{std::chrono::year{2200} / 1 / 1}};
constexpr size_t kMaxMomentText = 40;
constexpr size_t kMaxSizeText = 24;
// As the naming panel and the server allow.
constexpr size_t kMaxNameBytes = 256;

// Gives nothing when the key is missing, is not a string, is longer than kMaxMomentText, does not
// parse, or falls outside the range; kEarliest itself is accepted, kLatest is not.
std::optional<engine::Instant> momentIn(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    if (text.size() > kMaxMomentText) return std::nullopt;
    auto at = engine::parseIso8601(text);
    if (!at || *at < kEarliest || *at >= kLatest) return std::nullopt;
    return at;
}

// A length as the size label writes it: digits with thousands commas, an optional fraction, "cm".
bool isSizeText(const std::string& text) {
    if (text.size() < 3 || text.size() > kMaxSizeText || text.compare(text.size() - 2, 2, "cm") != 0)
        return false;
    const std::string number = text.substr(0, text.size() - 2);
    const size_t point = number.find('.');
    // Without a point, find returns npos and substr takes the entire number: "12cm" gives whole
    // "12", while "5.200000cm" gives "5" and the fraction "200000".
    const std::string whole = number.substr(0, point);
    if (whole.empty() || whole.front() == ',' || whole.back() == ',') return false;
    for (char c : whole)
        if (!(c >= '0' && c <= '9') && c != ',') return false;
    if (point == std::string::npos) return true;
    const std::string fraction = number.substr(point + 1);
    return !fraction.empty() &&
           std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isNameText(const std::string& text) {
    if (text.size() > kMaxNameBytes) return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of a non-ASCII UTF-8 name are negative and would count
        // as control characters without this cast.
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

engine::Instant fileTime(const fs::directory_entry& entry) {
    std::error_code ec;
    auto written = entry.last_write_time(ec);
    // The epoch stands in for an unreadable time, so a photo without a usable note sorts behind
    // the later ones.
    if (ec) return {};
    // On the system clock, taken through "now" on both clocks (the browser build's library has no
    // file_clock::to_sys).
    return std::chrono::time_point_cast<engine::Instant::duration>(
        std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                               written - fs::file_time_type::clock::now()));
}

}  // namespace

bool enabled(const engine::World& world) {
    return world.settings().getBool(kSetting, true);
}

std::optional<std::string> readRegularFile(const fs::path& file, size_t maxBytes, bool followLinks) {
    // Looked at before it is opened: a pipe or a device is never opened at all (opening a pipe waits
    // for a writer; opening a device may do anything).
    struct stat before {};
    if ((followLinks ? ::stat(file.c_str(), &before) : ::lstat(file.c_str(), &before)) != 0 ||
        !S_ISREG(before.st_mode) || before.st_size < 0 || static_cast<uint64_t>(before.st_size) > maxBytes)
        return std::nullopt;
    // Whatever is swapped in meanwhile cannot hold the open up, and must be the file looked at.
    const int fd =
        ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) return std::nullopt;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev ||
        opened.st_ino != before.st_ino) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    // One byte more than the file holds, so that an unchanged file never needs a larger buffer: a
    // 200-byte note fills 200 of 201 bytes, and the next read returns 0 and ends the loop.
    bytes.resize(static_cast<size_t>(opened.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() > maxBytes) break;  // it grew past the limit
            // Capped at maxBytes + 1: that one extra byte is enough to tell a file over the limit
            // from one exactly at it.
            bytes.resize(std::min(maxBytes + 1, bytes.size() * 2 + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        // A signal interrupted the read before it delivered anything; the same read is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (have > maxBytes) return std::nullopt;
    bytes.resize(have);
    return bytes;
}

std::vector<PhotoFiles::Entry> PhotoFolder::list() const {
    std::vector<Entry> out;
    std::error_code ec;
    // The error_code forms do not throw: a folder that cannot be opened gives an empty list, and
    // an error midway ends the loop with the entries found so far.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // is_regular_file follows links, so a link to a picture is listed, in step with
        // readPicture, which follows them too. The extension must match exactly; ".PNG" is passed
        // over.
        if (it->path().extension() != ".png" || !it->is_regular_file(typeError)) continue;
        out.push_back({it->path().filename().string(), fileTime(*it)});
    }
    return out;
}

std::optional<std::string> PhotoFolder::readNote(const std::string& name) const {
    // The game writes its notes itself: a link in a note's place is not one of them.
    return readRegularFile(sidecarOf(folder_ / name), kMaxNoteBytes, false);
}

std::shared_ptr<const std::vector<unsigned char>> PhotoFolder::readPicture(const std::string& name) const {
    auto bytes = readRegularFile(folder_ / name, kMaxPictureBytes, true);
    if (!bytes) return nullptr;
    return std::make_shared<const std::vector<unsigned char>>(bytes->begin(), bytes->end());
}

fs::path sidecarOf(const fs::path& photo) {
    // Appended, not substituted: "202415839.png" gets "202415839.png.json", whose extension is
    // ".json", so list() does not take a note for a photo.
    return fs::path(photo.string() + ".json");
}

std::string noteText(const Note& note) {
    nlohmann::json j{{"day", note.day}, {"size", note.size}, {"takenAt", note.takenAt}};
    // Only the text of the adoption moment is stored; parseNote works the Instant out from it
    // again.
    if (note.pet) j["pet"] = {{"name", note.pet->name}, {"adopted", note.pet->adoptedText}};
    return j.dump() + "\n";
}

std::optional<Note> parseNote(std::string_view text) {
    nlohmann::json j = engine::parseJson(text);
    if (!j.is_object()) return std::nullopt;
    Note note;
    auto day = j.find("day");
    auto whole = day != j.end() ? engine::wholeNumber(*day) : std::nullopt;
    if (!whole || *whole < 1 || *whole > kMaxDay) return std::nullopt;
    // The range check above has already limited the value to 1..kMaxDay, so it fits an int.
    note.day = static_cast<int>(*whole);
    auto size = j.find("size");
    if (size == j.end() || !size->is_string() || !isSizeText(size->get_ref<const std::string&>()))
        return std::nullopt;
    note.size = size->get<std::string>();
    if (!momentIn(j, "takenAt")) return std::nullopt;
    note.takenAt = j["takenAt"].get<std::string>();
    // A note without a pet is valid, but a pet that is present and malformed rejects the entire
    // note, not just the pet.
    if (auto pet = j.find("pet"); pet != j.end()) {
        if (!pet->is_object()) return std::nullopt;
        auto name = pet->find("name");
        auto adopted = momentIn(*pet, "adopted");
        if (name == pet->end() || !name->is_string() || !isNameText(name->get_ref<const std::string&>()) ||
            !adopted)
            return std::nullopt;
        note.pet = Pet{name->get<std::string>(), adopted, (*pet)["adopted"].get<std::string>()};
    }
    return note;
}

bool writeSidecar(const fs::path& photo, const Note& note) {
    std::string error;
    if (!engine::writeFileAtomically(sidecarOf(photo), noteText(note), error)) {
        engine::Log::error("album: cannot write the photo's note: " + error);
        return false;
    }
    return true;
}

std::vector<Photo> listPhotos(const PhotoFiles& files) {
    std::vector<Photo> out;
    for (const PhotoFiles::Entry& entry : files.list()) {
        Photo photo;
        photo.file = files.pathOf(entry.name);
        photo.when = entry.written;
        if (auto text = files.readNote(entry.name)) {
            if (auto note = parseNote(*text)) {
                photo.day = note->day;
                photo.size = note->size;
                photo.takenAt = note->takenAt;
                photo.pet = note->pet;
                // Dereferenced without a test because parseNote returns a note only after this
                // same text has parsed as a moment.
                photo.when = *engine::parseIso8601(note->takenAt);
            } else {
                engine::Log::warning("album: the note beside " + entry.name +
                                     " is not one this game wrote: the photo is shown without it");
            }
        }
        out.push_back(std::move(photo));
    }
    std::sort(out.begin(), out.end(), [](const Photo& a, const Photo& b) {
        // list() promises no order, so photos of the same moment are ordered by path to keep the
        // result the same from one call to the next.
        return a.when != b.when ? a.when > b.when : a.file > b.file;
    });
    return out;
}

std::vector<Photo> listPhotos(const fs::path& folder) {
    return listPhotos(PhotoFolder(folder));
}

// Needs the photos newest first, as listPhotos returns them: each section keeps the input order, a
// section is placed by its first photo, and the pet's name is taken from that photo.
Sections sortByPet(std::vector<Photo> photos, const Pet& current) {
    using std::chrono::floor;
    using std::chrono::seconds;
    Sections out;
    // Earlier pets by their adoption second; photos that do not say whose they are under none.
    std::map<std::optional<int64_t>, size_t> groups;
    for (Photo& photo : photos) {  // newest first
        bool mine;
        std::optional<int64_t> key;
        if (photo.pet && photo.pet->adopted) {
            // Cut to the second on both sides, so an adoption held as 12:00:05.4 still matches a
            // note that says 12:00:05.
            key = floor<seconds>(*photo.pet->adopted).time_since_epoch().count();
            // When the current pet's adoption is unknown, a photo that names its pet's adoption
            // goes to an earlier section.
            mine = current.adopted && *key == floor<seconds>(*current.adopted).time_since_epoch().count();
        } else {
            // With no known adoption every photo that names no pet counts as current; otherwise
            // one taken within the adoption second itself still does.
            mine = !current.adopted || photo.when >= floor<seconds>(*current.adopted);
        }
        if (mine) {
            out.current.push_back(std::move(photo));
            continue;
        }
        // The value is the index the new section will get: 0 for the first earlier pet, 1 for the
        // next. For a key already present emplace changes nothing and returns the existing index.
        auto [it, added] = groups.emplace(key, out.earlier.size());
        // The pet is copied before the next line moves the photo away. An empty key gets a
        // nameless Pet.
        if (added) out.earlier.push_back({photo.pet && key ? *photo.pet : Pet{}, {}});
        out.earlier[it->second].photos.push_back(std::move(photo));
    }
    return out;
}

std::vector<Milestone> milestones(const engine::Prefs& prefs) {
    std::vector<Milestone> out;
    // With exceptions turned off, text that is not JSON yields a discarded value, which is not an
    // array, so the list comes back empty.
    nlohmann::json j = nlohmann::json::parse(prefs.getString(kMilestonesKey, "[]"), nullptr, false);
    if (!j.is_array()) return out;
    for (const auto& m : j) {
        if (!m.is_object() || !m.contains("kind") || !m["kind"].is_string()) continue;
        Milestone one;
        one.kind = m["kind"].get<std::string>();
        // Read from the store: a number that is not a whole int is taken as absent, not converted.
        one.day = engine::intMember(m, "day", 1);
        one.level = engine::intMember(m, "level", 0);
        one.at = m.value("at", std::string());
        out.push_back(std::move(one));
    }
    return out;
}

// Rewrites the whole stored array, so entries that milestones() skipped as malformed disappear
// from the store with the next record.
void recordMilestone(engine::World& world, Milestone milestone) {
    std::vector<Milestone> list =
        milestone.kind == "adoption" ? std::vector<Milestone>{} : milestones(world.prefs());
    if (milestone.at.empty()) milestone.at = engine::formatLocalIso8601(world.clock(), world.clock().now());
    list.push_back(std::move(milestone));
    nlohmann::json j = nlohmann::json::array();
    for (const auto& m : list) {
        nlohmann::json one{{"kind", m.kind}, {"day", m.day}, {"at", m.at}};
        // Other kinds carry no level, and milestones() reads the absent member back as 0.
        if (m.kind == "home") one["level"] = m.level;
        j.push_back(one);
    }
    world.prefs().setString(kMilestonesKey, j.dump());
}

std::shared_ptr<const std::vector<unsigned char>> PictureCache::get(const PhotoFiles& files,
                                                                    const std::string& name) {
    // Keyed by the full path, so equal names in two folders stay apart. A hit returns the held
    // bytes without looking at the file again.
    const fs::path file = files.pathOf(name);
    auto it = entries_.find(file);
    if (it != entries_.end()) {
        it->second.used = ++tick_;
        return it->second.bytes;
    }
    auto bytes = files.readPicture(name);
    // A failed read is not remembered; the next request tries the file again.
    if (!bytes) return nullptr;
    ++reads_;
    if (entries_.size() >= capacity_) {
        // Makes room before inserting, so the map does not grow past capacity_: with 24 held, the
        // 25th picture replaces the one with the smallest tick. Its bytes live on for as long as a
        // caller still holds the shared_ptr.
        auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.used < b.second.used;
        });
        entries_.erase(oldest);
    }
    entries_[file] = {bytes, ++tick_};
    return bytes;
}

}  // namespace album
