/*
 * Fails requests where no network is configured, and lets a routine wait for a request that
 * answers through a callback.
 */
#include "engine/Http.h"

namespace engine {

void NullHttp::get(HttpRequest request, std::function<void(const HttpResponse&)> done) {
    pending_.emplace_back(std::move(request), std::move(done));
}

void NullHttp::poll() {
    // The batch is moved out first, so a request made from inside a callback waits for the next
    // poll instead of changing the list being walked.
    auto batch = std::move(pending_);
    pending_.clear();
    for (auto& [req, done] : batch) {
        HttpResponse r;
        r.networkError = true;
        r.error = "no network: " + req.url;
        if (done) done(r);
    }
}

detail::WaitAwaiter httpGet(Http& http, HttpRequest request, std::shared_ptr<HttpResponse> into) {
    auto signal = std::make_shared<bool>(false);
    http.get(std::move(request), [signal, into](const HttpResponse& r) {
        if (into) *into = r;
        *signal = true;
    });
    return waitSignal(signal);
}

}  // namespace engine
