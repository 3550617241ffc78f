#pragma once
// Transfer codes are stored only as HMAC-SHA-256 under the server secret, so a copy of the database
// alone does not let anyone restore a pet: the secret is needed to test a guess.
#include <string>
#include <string_view>

namespace server {

class CodeHasher {
public:
    explicit CodeHasher(std::string secret);
    // The keyed hash of a canonical code, as 64 lower-case hex digits.
    std::string hash(std::string_view canonicalCode) const;

private:
    std::string secret_;
};

}  // namespace server
