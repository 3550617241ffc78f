#pragma once
// Web requests: asynchronous GET with status, headers, body and time-out, completed on the main
// thread between frames (the World calls poll() at the start of each frame).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Routine.h"

namespace engine {

struct HttpResponse {
    bool networkError = false;  // no answer: refused, timed out, bad address...
    bool tooLarge = false;      // with networkError: an answer came, but over the size limit
    std::string error;          // why, for the debug log
    long status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool ok() const { return !networkError && status >= 200 && status < 300; }
    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct HttpRequest {
    std::string url;
    double timeoutSeconds = 30;
    // The largest body taken, counted after decoding (a small gzip reply can unpack to gigabytes);
    // a larger one fails the request. 0: the client's own limit.
    size_t maxBodyBytes = 0;
    // False when only the status and headers matter (a time source's Date header): the body is read
    // and dropped, whatever its size.
    bool keepBody = true;
};

class Http {
public:
    virtual ~Http() = default;
    virtual void get(HttpRequest request, std::function<void(const HttpResponse&)> done) = 0;
    // Delivers finished requests' callbacks on the calling (main) thread.
    virtual void poll() = 0;
    virtual size_t inFlight() const = 0;
};

// Answers every request with a network error on the next poll (no network configured).
class NullHttp : public Http {
public:
    void get(HttpRequest request, std::function<void(const HttpResponse&)> done) override;
    void poll() override;
    size_t inFlight() const override { return pending_.size(); }

private:
    std::vector<std::pair<HttpRequest, std::function<void(const HttpResponse&)>>> pending_;
};

// Awaitable form for routines. Build the request as a named local first: g++ 12 destroys a braced
// temporary inside a co_await expression twice.
//   auto reply = std::make_shared<HttpResponse>();
//   HttpRequest request{url, 30};
//   co_await httpGet(world.http(), request, reply);
detail::WaitAwaiter httpGet(Http& http, HttpRequest request, std::shared_ptr<HttpResponse> into);

}  // namespace engine
