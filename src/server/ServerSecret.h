#pragma once
// The server secret that keys the code hashes. It comes from the config file or from a key file; a
// missing key file is created on first start with 32 random bytes (hex), readable by its owner only.
// Losing the key file makes every outstanding transfer code useless, so operators back it up with the
// database.
#include <string>

namespace server {

class ServerSecret {
public:
    static constexpr size_t MIN_LENGTH = 32;

    // Reads the key file, creating it when absent. Throws std::runtime_error on any failure.
    static std::string loadOrCreate(const std::string& keyFilePath);
    // Reads an existing key file. Throws std::runtime_error when it is missing, unreadable or short.
    static std::string load(const std::string& keyFilePath);
    // The key file used when the config names none: beside the database, "<db>.key".
    static std::string defaultPathFor(const std::string& databasePath) { return databasePath + ".key"; }
};

}  // namespace server
