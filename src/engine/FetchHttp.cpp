/*
 * Runs web requests through the browser's fetch() and delivers their results from poll(). Each
 * request gets an id, stored both in its client and in a shared table; the page's answer carries
 * that id back, is turned into a response and waits in a queue until the next poll(). Callbacks
 * therefore never run inside get() or inside the browser's own callback.
 */
#include "engine/FetchHttp.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/Log.h"

namespace engine {

namespace {

// Requests by id, so an answer arriving after its client is gone finds nobody and is dropped.
std::map<int, FetchHttp*>& clients() {
    static std::map<int, FetchHttp*> byId;
    return byId;
}
int nextId = 1;

bool isWebAddress(std::string_view url) {
    std::string head(url.substr(0, 8));
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

}  // namespace

// The page's half: fetch() with an abort timer. The answer's headers come as "name\nvalue\n" pairs
// (the browser gives their names in lower case); a status of 0 is a network failure, -1 a redirect.
// JavaScript inside, which clang-format would break.
// clang-format off
EM_JS(void, hoglet_fetch_start, (int id, const char* url, double timeoutMs), {
    var address = UTF8ToString(url);
    var controller = new AbortController();
    var timedOut = false;
    var timer = timeoutMs > 0 ? setTimeout(function() { timedOut = true; controller.abort(); }, timeoutMs) : 0;
    function finish(status, headers, body, error) {
        if (timer) clearTimeout(timer);
        var h = allocateUTF8(headers);
        var e = allocateUTF8(error);
        // At least one byte is requested, so an empty body still gets a real allocation.
        var b = _malloc(Math.max(1, body.length));
        HEAPU8.set(body, b);
        // The call is synchronous and the three buffers are freed right after it, so the C++ side
        // must copy whatever it keeps.
        _hoglet_fetch_done(id, status, h, b, body.length, e);
        _free(h);
        _free(e);
        _free(b);
    }
    fetch(address, {redirect: "manual", signal: controller.signal, credentials: "same-origin"})
        .then(function(reply) {
            // With manual redirects the browser hides the real status and headers behind this
            // reply type, so there is nothing more to pass on than the fixed -1.
            if (reply.type === "opaqueredirect") {
                finish(-1, "", new Uint8Array(0), "redirect not followed");
                return;
            }
            var headers = "";
            reply.headers.forEach(function(value, name) { headers += name + "\n" + value + "\n"; });
            // Returning the inner promise sends a failure while reading the body to the catch
            // below. The timer is cleared only in finish(), so the time-out covers the body as
            // well as the headers.
            return reply.arrayBuffer().then(function(data) {
                finish(reply.status, headers, new Uint8Array(data), "");
            });
        })
        .catch(function(error) {
            finish(0, "", new Uint8Array(0), timedOut ? "timed out" : String(error));
        });
});
// clang-format on

FetchHttp::FetchHttp(size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

FetchHttp::~FetchHttp() {
    // Forgetting the ids is enough to detach this client: the browser may still finish those
    // requests, but their answers no longer reach a destroyed object.
    for (auto& [id, callback] : running_) clients().erase(id);
}

void FetchHttp::get(HttpRequest request, std::function<void(const HttpResponse&)> done) {
    if (!isWebAddress(request.url)) {
        HttpResponse failed;
        failed.networkError = true;
        failed.error = "not an http or https address: " + request.url;
        // Queued like any other result, so a refused address is also reported through poll().
        finished_.emplace_back(std::move(done), std::move(failed));
        return;
    }
    int id = nextId++;
    running_.emplace(id,
                     Running{std::move(done), request.maxBodyBytes > 0 ? request.maxBodyBytes : maxBodyBytes_,
                             request.keepBody});
    // Both tables know the id before the fetch starts, as the answer is matched by id alone.
    clients()[id] = this;
    hoglet_fetch_start(id, request.url.c_str(),
                       request.timeoutSeconds > 0 ? request.timeoutSeconds * 1000 : 0);
}

void FetchHttp::finish(int id, HttpResponse response) {
    auto it = running_.find(id);
    if (it == running_.end()) return;
    Running& request = it->second;
    // A body that is not wanted is dropped before the size test, so such a request never fails for
    // being too large. The limit is applied once the whole body has arrived.
    if (!request.keepBody) {
        response.body.clear();
    } else if (response.body.size() > request.maxBodyBytes) {
        response = HttpResponse{};
        response.networkError = true;
        response.tooLarge = true;
        response.error = "the reply is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    }
    // `request` refers into the map, so its callback is moved out before the entry is erased.
    finished_.emplace_back(std::move(request.done), std::move(response));
    running_.erase(it);
}

void FetchHttp::poll() {
    // The queue is emptied before callbacks run, so a callback may call get() again; a result it
    // queues at once waits for the next poll().
    auto batch = std::move(finished_);
    finished_.clear();
    for (auto& [done, response] : batch)
        if (done) done(response);
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void hoglet_fetch_done(int id, int status, const char* headers,
                                                       const unsigned char* body, int length,
                                                       const char* error) {
    auto& byId = engine::clients();
    auto it = byId.find(id);
    if (it == byId.end()) return;
    engine::FetchHttp* client = it->second;
    // Removing the id first means a second answer for it is ignored.
    byId.erase(it);
    engine::HttpResponse response;
    if (status <= 0) {
        response.networkError = true;
        response.error = error;
    } else {
        response.status = status;
        // The explicit length keeps zero bytes inside a binary body.
        response.body.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(length));
        std::string_view rest(headers);
        while (!rest.empty()) {
            size_t nameEnd = rest.find('\n');
            if (nameEnd == std::string_view::npos) break;
            size_t valueEnd = rest.find('\n', nameEnd + 1);
            if (valueEnd == std::string_view::npos) valueEnd = rest.size();
            response.headers[std::string(rest.substr(0, nameEnd))] =
                std::string(rest.substr(nameEnd + 1, valueEnd - nameEnd - 1));
            // Drops one pair with its closing newline: for "etag\nabc\n" the name ends at 4, the
            // value at 8, and 9 characters go. The minimum covers a last value without a newline.
            rest.remove_prefix(std::min(rest.size(), valueEnd + 1));
        }
    }
    client->finish(id, std::move(response));
}
