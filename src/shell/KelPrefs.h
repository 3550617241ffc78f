#pragma once
// A cached front to the preference store. The first read of a key fills the cache (with the default
// when the key is absent); later reads answer the cache, even after other code wrote the store.
// The cache belongs to one run of the game (one world).
#include <cstdint>
#include <string>

class KelPrefs {
public:
    static int32_t GetInt(const std::string& key, int32_t value);
    // Caches, writes the key and makes the store durable at once.
    static void SetInt(const std::string& key, int32_t value);
    static std::string GetStr(const std::string& key, const std::string& value);
    // Caches and writes the key; the store is made durable later (on pause or quit).
    static void SetStr(const std::string& key, const std::string& value);
};
