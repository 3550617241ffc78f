#pragma once
// Transfer codes: the secret a player carries from the old device to the new one. Twelve characters
// from a 30-letter alphabet without look-alikes (no 0/O, 1/I/L, U), about 58.9 bits, made by the
// kernel's cryptographic generator and shown in groups of four ("ABCD-EFGH-JKMN"). What the player types
// back is normalised: case does not matter, and spaces and dashes are ignored.
#include <optional>
#include <string>
#include <string_view>

namespace server {

class TransferCode {
public:
    static constexpr std::string_view ALPHABET = "23456789ABCDEFGHJKMNPQRSTVWXYZ";
    static constexpr size_t LENGTH = 12;
    static constexpr size_t GROUP = 4;

    // A fresh code in its canonical form (upper case, no separators).
    static std::string generate();
    // The canonical form of what a player typed, or nullopt when it cannot be a code.
    static std::optional<std::string> normalize(std::string_view typed);
    // The canonical form grouped with dashes for showing to the player.
    static std::string display(std::string_view canonical);
};

}  // namespace server
