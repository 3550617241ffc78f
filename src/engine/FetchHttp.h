#pragma once
// The web client of the browser build: each request is one fetch() by the page. The page answers
// between frames; the answer waits here until poll() (called by the World at the start of each frame)
// hands it to its callback, as the desktop's client does. Redirects are not followed (a redirect
// fails the request, as on the desktop), the time-out aborts the fetch, a body over the request's
// limit (or the client's) fails the request, and destroying the client abandons the requests still
// running: their callbacks never run.
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "engine/Http.h"

namespace engine {

class FetchHttp : public Http {
public:
    // `maxBodyBytes`: the largest reply body for requests that set no limit of their own.
    explicit FetchHttp(size_t maxBodyBytes = 1024 * 1024);
    ~FetchHttp() override;
    FetchHttp(const FetchHttp&) = delete;
    FetchHttp& operator=(const FetchHttp&) = delete;

    // Only http and https addresses are fetched; a time-out of 0 or less means none.
    void get(HttpRequest request, std::function<void(const HttpResponse&)> done) override;
    void poll() override;
    size_t inFlight() const override { return running_.size() + finished_.size(); }

    // Called by the page when a fetch ends (see FetchHttp.cpp).
    void finish(int id, HttpResponse response);

private:
    using Callback = std::function<void(const HttpResponse&)>;
    struct Running {
        Callback done;
        size_t maxBodyBytes;
        bool keepBody;
    };
    size_t maxBodyBytes_;
    std::map<int, Running> running_;
    std::deque<std::pair<Callback, HttpResponse>> finished_;
};

}  // namespace engine
