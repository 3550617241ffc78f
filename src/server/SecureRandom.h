#pragma once
// Bytes from the kernel's cryptographic random generator (getrandom(2)). Transfer codes and the server
// secret come from here and nowhere else.
#include <cstddef>
#include <string>

namespace server {

class SecureRandom {
public:
    // Fills size bytes; throws std::runtime_error if the kernel cannot supply them.
    static void fill(void* buffer, size_t size);
    static std::string bytes(size_t size);
};

}  // namespace server
