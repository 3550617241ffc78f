#include "device/PhotoAlbum.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/World.h"

namespace fs = std::filesystem;

namespace album {

bool enabled(const engine::World& world) {
    return world.settings().getBool(kSetting, true);
}

fs::path sidecarOf(const fs::path& photo) {
    return fs::path(photo.string() + ".json");
}

bool writeSidecar(const fs::path& photo, int day, const std::string& size, const std::string& takenAt) {
    nlohmann::json j{{"day", day}, {"size", size}, {"takenAt", takenAt}};
    std::ofstream out(sidecarOf(photo), std::ios::trunc);
    out << j.dump() << "\n";
    if (!out) {
        engine::Log::error("album: cannot write the photo's note " + sidecarOf(photo).string());
        return false;
    }
    return true;
}

std::vector<Photo> listPhotos(const fs::path& folder) {
    struct Found {
        Photo photo;
        std::string order;  // newest first by this text (ISO moments sort as text)
    };
    std::vector<Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".png") continue;
        Found f;
        f.photo.file = it->path();
        std::ifstream in(sidecarOf(it->path()));
        nlohmann::json j = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
        if (j.is_object()) {
            if (j.contains("day") && j["day"].is_number_integer()) f.photo.day = j["day"].get<int>();
            if (j.contains("size") && j["size"].is_string()) f.photo.size = j["size"].get<std::string>();
            if (j.contains("takenAt") && j["takenAt"].is_string())
                f.photo.takenAt = j["takenAt"].get<std::string>();
        }
        if (auto t = engine::parseIso8601(f.photo.takenAt)) {
            f.order = std::to_string(t->time_since_epoch().count());
        } else {
            // The file's time on the system clock, taken through "now" on both clocks (the browser
            // build's library has no file_clock::to_sys).
            auto written = std::chrono::system_clock::now() +
                           std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               fs::last_write_time(it->path(), ec) - fs::file_time_type::clock::now());
            f.order = std::to_string(
                std::chrono::duration_cast<std::chrono::microseconds>(written.time_since_epoch()).count());
        }
        f.order = std::string(24 - std::min<size_t>(24, f.order.size()), '0') + f.order;
        found.push_back(std::move(f));
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.order != b.order ? a.order > b.order : a.photo.file > b.photo.file;
    });
    std::vector<Photo> out;
    for (auto& f : found) out.push_back(std::move(f.photo));
    return out;
}

std::vector<Milestone> milestones(const engine::Prefs& prefs) {
    std::vector<Milestone> out;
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

void recordMilestone(engine::World& world, Milestone milestone) {
    std::vector<Milestone> list =
        milestone.kind == "adoption" ? std::vector<Milestone>{} : milestones(world.prefs());
    if (milestone.at.empty()) milestone.at = engine::formatLocalIso8601(world.clock(), world.clock().now());
    list.push_back(std::move(milestone));
    nlohmann::json j = nlohmann::json::array();
    for (const auto& m : list) {
        nlohmann::json one{{"kind", m.kind}, {"day", m.day}, {"at", m.at}};
        if (m.kind == "home") one["level"] = m.level;
        j.push_back(one);
    }
    world.prefs().setString(kMilestonesKey, j.dump());
}

std::shared_ptr<const std::vector<unsigned char>> PictureCache::get(const fs::path& file) {
    auto it = entries_.find(file);
    if (it != entries_.end()) {
        it->second.used = ++tick_;
        return it->second.bytes;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<const std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                                    std::istreambuf_iterator<char>());
    ++reads_;
    if (entries_.size() >= capacity_) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.used < b.second.used;
        });
        entries_.erase(oldest);
    }
    entries_[file] = {bytes, ++tick_};
    return bytes;
}

}  // namespace album
