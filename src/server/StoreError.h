#pragma once
// A store that cannot answer now: its database is unreachable, frozen past its time-out, restarting,
// out of disk or held by someone else's lock. The request that met it is answered 503 ("try again
// later") rather than 500: nothing is wrong with the request or the server's code.
#include <stdexcept>
#include <string>

namespace server {

class StoreUnavailable : public std::runtime_error {
public:
    explicit StoreUnavailable(const std::string& message, bool diskFull = false)
        : std::runtime_error(message), diskFull_(diskFull) {}
    // The write was refused for want of space (or of another resource the database ran out of).
    bool diskFull() const { return diskFull_; }

private:
    bool diskFull_;
};

}  // namespace server
