/*
 * Turns a transfer code into a keyed hash written as hex text. The secret is fixed at
 * construction, so equal codes give equal hashes for as long as the secret stays the same.
 */
#include "server/CodeHasher.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace server {

CodeHasher::CodeHasher(std::string secret) : secret_(std::move(secret)) {
    if (secret_.empty()) throw std::invalid_argument("the server secret is empty");
}

std::string CodeHasher::hash(std::string_view canonicalCode) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
             reinterpret_cast<const unsigned char*>(canonicalCode.data()), canonicalCode.size(), digest,
             &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA-256 failed");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    // SHA-256 yields 32 bytes, each written high nibble first: 0x3f becomes "3f".
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0F]);
    }
    return out;
}

}  // namespace server
