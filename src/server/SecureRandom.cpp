/*
 * Reads random bytes from the kernel in a loop until the caller's buffer is full; bytes() wraps
 * fill() for a string.
 */
#include "server/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace server {

void SecureRandom::fill(void* buffer, size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        // getrandom may return fewer bytes than asked, so each pass requests only the remainder.
        ssize_t got = getrandom(out + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("getrandom failed: ") + std::strerror(errno));
        }
        done += static_cast<size_t>(got);
    }
}

std::string SecureRandom::bytes(size_t size) {
    std::string out(size, '\0');
    fill(out.data(), size);
    return out;
}

}  // namespace server
