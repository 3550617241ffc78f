#pragma once
// A store that cannot answer now: its database is unreachable, frozen past its time-out, restarting,
// out of disk or held by someone else's lock. The request that met it is answered 503 ("try again
// later") rather than 500: nothing is wrong with the request or the server's code.
#include <stdexcept>

namespace server {

class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace server
