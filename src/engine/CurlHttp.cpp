#include "engine/CurlHttp.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <type_traits>

#include "engine/CheckedCast.h"
#include "engine/Log.h"

namespace engine {

// One request with its callback and its answer. libcurl keeps raw pointers into it (error buffer,
// body and header targets), so it stays at one heap address while its unique_ptr moves between the
// queues, and it must outlive its easy handle.
struct CurlHttp::Transfer {
    HttpRequest request;
    std::function<void(const HttpResponse&)> done;
    HttpResponse response;
    size_t maxBodyBytes = 0;
    // Set by onBody() so that run() can report the size limit instead of libcurl's general write
    // error.
    bool tooLarge = false;
    CURL* easy = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
};

// libcurl, opened by the worker when the client starts rather than by the program loader: with its
// TLS, Kerberos, LDAP and SSH libraries it is 25 of the 111 libraries the loader would otherwise map
// before the game's first line runs (half of that time), and the first frame need not wait for it. The table
// holds the few entry points the client uses; one load per process, shared by every client.
struct CurlHttp::Api {
    CURLcode (*global_init)(long);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    const char* (*multi_strerror)(CURLMcode);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
};

// The loaded library, or null (with `error` saying why) when it cannot be opened.
const CurlHttp::Api* CurlHttp::loadApi(std::string& error) {
    static Api curl;
    static std::string failure;
    static bool loaded = false;
    static std::once_flag once;
    // The outcome of the first call is final: a failure is not tried again, and later callers
    // receive the same text. call_once also makes loaded and failure visible to each thread that
    // returns from it.
    std::call_once(once, [] {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            failure = why ? why : "libcurl.so.4 not found";
            return;
        }
        std::string missing;
        // Casts the symbol to the type of the table entry it fills, and remembers the first name
        // not found for the error text.
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn && missing.empty()) missing = name;
        };
        bind(curl.global_init, "curl_global_init");
        bind(curl.multi_init, "curl_multi_init");
        bind(curl.multi_cleanup, "curl_multi_cleanup");
        bind(curl.multi_wakeup, "curl_multi_wakeup");
        bind(curl.multi_add_handle, "curl_multi_add_handle");
        bind(curl.multi_remove_handle, "curl_multi_remove_handle");
        bind(curl.multi_perform, "curl_multi_perform");
        bind(curl.multi_poll, "curl_multi_poll");
        bind(curl.multi_info_read, "curl_multi_info_read");
        bind(curl.multi_strerror, "curl_multi_strerror");
        bind(curl.easy_init, "curl_easy_init");
        bind(curl.easy_cleanup, "curl_easy_cleanup");
        bind(curl.easy_setopt, "curl_easy_setopt");
        bind(curl.easy_getinfo, "curl_easy_getinfo");
        bind(curl.easy_strerror, "curl_easy_strerror");
        if (!missing.empty()) {
            failure = "libcurl.so.4 has no " + missing + " (too old)";
            return;  // the library stays open: harmless
        }
        // Initialisation stays inside call_once, so two clients starting together cannot run it at
        // the same time.
        if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            failure = "libcurl cannot initialise";
            return;
        }
        loaded = true;
    });
    if (!loaded) error = failure;
    return loaded ? &curl : nullptr;
}

// libcurl hands the body over already decoded, a piece at a time: the limit holds whatever the
// compression ratio, and a reply over it stops the transfer at once (a write error for libcurl).
size_t CurlHttp::onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Claiming the whole piece as taken lets the transfer go on without storing it; the size limit
    // does not apply here.
    if (!transfer->request.keepBody) return n;
    // Compares with the room left, and the min() keeps the subtraction from wrapping below zero.
    // With a limit of 10 and 8 bytes stored the room is 2: a piece of 2 is appended, a piece of 3
    // is refused.
    if (n > transfer->maxBodyBytes - std::min(transfer->maxBodyBytes, transfer->response.body.size())) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->response.body.append(data, n);
    return n;
}

namespace {

// Strips white space at both ends; text made of nothing else gives an empty string. The casts
// matter because isspace() is undefined for negative char values.
std::string trimmed(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    return std::string(text.substr(a, b - a));
}

// Called by libcurl for each header line. "Content-Type: text/html\r\n" is stored as
// "content-type" with the value "text/html", the line end going with the trimming. Each path
// returns the full size, since a smaller number would make libcurl fail the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<HttpResponse*>(user);
    std::string_view line(data, size * count);
    // Each response of the exchange (an interim "100 Continue", or a redirect when followed) starts
    // with its status line; only the last one's headers describe the body.
    if (line.rfind("HTTP/", 0) == 0) {
        response->headers.clear();
        return size * count;
    }
    size_t colon = line.find(':');
    // The blank line that ends the headers has no colon and is skipped here.
    if (colon == std::string_view::npos || colon == 0) return size * count;
    std::string name = trimmed(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = trimmed(line.substr(colon + 1));
    auto [it, inserted] = response->headers.emplace(name, value);
    // A repeated header is joined to the earlier value: "a" then "b" becomes "a, b".
    if (!inserted) it->second += ", " + value;
    return size * count;
}

}  // namespace

CurlHttp::CurlHttp() : CurlHttp(Options{}) {}

// startAllowed_ reads options_, which works because options_ is declared first in the class. The
// thread starts in the body, once all the members it uses are initialised.
CurlHttp::CurlHttp(Options options) : options_(std::move(options)), startAllowed_(!options_.held) {
    // The worker loads libcurl first; requests made meanwhile wait in the queue.
    worker_ = std::thread([this] { run(); });
}

void CurlHttp::start() {
    // Changing the flag under the mutex keeps the worker from missing the notification between
    // testing the condition and going to sleep.
    std::lock_guard lock(mutex_);
    startAllowed_ = true;
    started_.notify_one();
}

// The worker may be waiting for start(), loading libcurl or sleeping in multi_poll, so both
// wake-ups are sent. If it is still loading, multi_ is null and the worker sees stopping_ when it
// reaches its loop. The multi handle is freed only after the join, when nothing uses it any more.
CurlHttp::~CurlHttp() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        started_.notify_one();
        if (multi_) curl_->multi_wakeup(static_cast<CURLM*>(multi_));
    }
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_->multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttp::get(HttpRequest request, std::function<void(const HttpResponse&)> done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    ++inFlight_;
    std::lock_guard lock(mutex_);
    if (unavailable_) {
        transfer->response.networkError = true;
        transfer->response.error = "web client unavailable";
        finished_.push_back(std::move(transfer));
        return;
    }
    incoming_.push_back(std::move(transfer));
    if (multi_)
        curl_->multi_wakeup(static_cast<CURLM*>(multi_));
    else
        started_.notify_one();  // the first request: the worker loads libcurl for it
}

void CurlHttp::poll() {
    std::deque<std::unique_ptr<Transfer>> batch;
    {
        std::lock_guard lock(mutex_);
        // Callbacks run without the mutex, so they may call get(); whatever finishes meanwhile
        // waits for the next poll().
        batch.swap(finished_);
    }
    for (auto& transfer : batch) {
        // Subtracted first, so a callback that reads inFlight() no longer counts its own request.
        --inFlight_;
        if (transfer->done) transfer->done(transfer->response);
    }
}

size_t CurlHttp::inFlight() const {
    return inFlight_.load();
}

void CurlHttp::startTransfer(void* multi, std::unique_ptr<Transfer> transfer) {
    CURL* easy = curl_->easy_init();
    auto fail = [&](const std::string& why) {
        transfer->response.networkError = true;
        transfer->response.error = why;
        if (easy) curl_->easy_cleanup(easy);
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(transfer));
    };
    if (!easy) return fail("cannot create a libcurl transfer");

    const HttpRequest& req = transfer->request;
    curl_->easy_setopt(easy, CURLOPT_URL, req.url.c_str());
    curl_->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options_.followRedirects ? 1L : 0L);
    curl_->easy_setopt(easy, CURLOPT_MAXREDIRS, options_.maxRedirects);
    curl_->easy_setopt(easy, CURLOPT_USERAGENT, options_.userAgent.c_str());
    curl_->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_->easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    if (req.timeoutSeconds > 0) {
        // Whole milliseconds within what curl takes (a long), whatever the caller asked for.
        long ms = std::max(1L, clampedTo<long>(req.timeoutSeconds * 1000));
        curl_->easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
        long connectMs = clampedTo<long>(options_.connectTimeoutSeconds * 1000);
        curl_->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::clamp(connectMs, 1L, ms));
    } else if (options_.connectTimeoutSeconds > 0) {
        curl_->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                           clampedTo<long>(options_.connectTimeoutSeconds * 1000));
    }
    transfer->maxBodyBytes = req.maxBodyBytes > 0 ? req.maxBodyBytes : options_.maxBodyBytes;
    curl_->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttp::onBody);
    curl_->easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_->easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_->easy_setopt(easy, CURLOPT_HEADERDATA, &transfer->response);
    curl_->easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

    if (CURLMcode rc = curl_->multi_add_handle(static_cast<CURLM*>(multi), easy); rc != CURLM_OK)
        return fail(std::string("cannot start the request: ") + curl_->multi_strerror(rc));
    transfer->easy = easy;
    active_.push_back(std::move(transfer));
}

void CurlHttp::run() {
    {
        // Held: requests queue up until start() (the window's first frame is shown first). libcurl and
        // its TLS, Kerberos, LDAP and SSH libraries (7.6 MB) are loaded for the first request, not
        // before: a game that asks the web for nothing never maps them.
        std::unique_lock lock(mutex_);
        started_.wait(lock, [this] { return (startAllowed_ && !incoming_.empty()) || stopping_; });
        if (stopping_) return;
    }
    std::string why;
    const Api* curl = loadApi(why);
    CURLM* multi = curl ? curl->multi_init() : nullptr;
    {
        std::lock_guard lock(mutex_);
        curl_ = curl;
        multi_ = multi;
        if (!multi) {
            // Every request fails, those already queued and those still to come.
            Log::error("web client: cannot start libcurl (" + (curl ? std::string("no multi handle") : why) +
                       "); every request will fail");
            unavailable_ = true;
            for (auto& transfer : incoming_) {
                transfer->response.networkError = true;
                transfer->response.error = "web client unavailable";
                finished_.push_back(std::move(transfer));
            }
            incoming_.clear();
            return;
        }
    }
    while (!stopping_) {
        std::deque<std::unique_ptr<Transfer>> starting;
        {
            std::lock_guard lock(mutex_);
            starting.swap(incoming_);
        }
        for (auto& transfer : starting) startTransfer(multi, std::move(transfer));

        int running = 0;
        curl_->multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_->multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            Transfer* raw = nullptr;
            curl_->easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
            auto it = std::find_if(active_.begin(), active_.end(), [&](auto& t) { return t.get() == raw; });
            if (it == active_.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(*it);
            active_.erase(it);
            CURLcode result = msg->data.result;
            if (result == CURLE_OK) {
                long status = 0;
                curl_->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                transfer->response.status = status;
            } else {
                transfer->response.networkError = true;
                std::string detail = transfer->errorText;
                transfer->response.error = curl_->easy_strerror(result);
                if (!detail.empty()) transfer->response.error += ": " + detail;
                if (transfer->tooLarge) {
                    transfer->response.tooLarge = true;
                    transfer->response.error =
                        "the reply is larger than " + std::to_string(transfer->maxBodyBytes) + " bytes";
                }
                transfer->response.status = 0;
                transfer->response.headers.clear();
                transfer->response.body.clear();
            }
            curl_->multi_remove_handle(multi, easy);
            curl_->easy_cleanup(easy);
            transfer->easy = nullptr;
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(transfer));
        }
        curl_->multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    // Shutting down: abandon whatever is still running; no callback will run for it.
    for (auto& transfer : active_) {
        curl_->multi_remove_handle(multi, transfer->easy);
        curl_->easy_cleanup(transfer->easy);
    }
    active_.clear();
}

}  // namespace engine
