/*
 * Keeps integer and text preferences in two per-world maps in front of the store. A Get looks in
 * its map first and reads the store only on a miss; a Set writes the map and then the store, so
 * the next Get answers the new value without a read.
 */
#include "shell/KelPrefs.h"

#include <map>
#include <memory>

#include "engine/Prefs.h"
#include "engine/World.h"

namespace {

struct Cache {
    std::map<std::string, int32_t> prefsInt;
    std::map<std::string, std::string> prefsStr;
};

// The cache of the running game; each world has its own.
Cache* cache(engine::World& world) {
    return &world.perWorld<Cache>();
}

}  // namespace

int32_t KelPrefs::GetInt(const std::string& key, int32_t value) {
    engine::World& world = engine::World::running("KelPrefs::GetInt()");
    Cache* c = cache(world);
    if (auto it = c->prefsInt.find(key); it != c->prefsInt.end()) return it->second;
    int32_t read = world.prefs().getInt(key, value);
    // The default is cached like a stored value: with "a" absent, GetInt("a", 1) answers 1, and
    // GetInt("a", 5) after it still answers 1.
    c->prefsInt[key] = read;
    return read;
}

void KelPrefs::SetInt(const std::string& key, int32_t value) {
    engine::World& world = engine::World::running("KelPrefs::SetInt()");
    cache(world)->prefsInt[key] = value;
    world.prefs().setInt(key, value);
    world.prefs().save();
}

std::string KelPrefs::GetStr(const std::string& key, const std::string& value) {
    engine::World& world = engine::World::running("KelPrefs::GetStr()");
    Cache* c = cache(world);
    if (auto it = c->prefsStr.find(key); it != c->prefsStr.end()) return it->second;
    std::string read = world.prefs().getString(key, value);
    c->prefsStr[key] = read;
    return read;
}

void KelPrefs::SetStr(const std::string& key, const std::string& value) {
    engine::World& world = engine::World::running("KelPrefs::SetStr()");
    cache(world)->prefsStr[key] = value;
    world.prefs().setString(key, value);
}
