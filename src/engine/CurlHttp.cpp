#include "engine/CurlHttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/Log.h"

namespace engine {

struct CurlHttp::Transfer {
    HttpRequest request;
    std::function<void(const HttpResponse&)> done;
    HttpResponse response;
    size_t maxBodyBytes = 0;
    bool tooLarge = false;
    CURL* easy = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

std::once_flag globalInit;

}  // namespace

// libcurl hands the body over already decoded, a piece at a time: the limit holds whatever the
// compression ratio, and a reply over it stops the transfer at once (a write error for libcurl).
size_t CurlHttp::onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (!transfer->request.keepBody) return n;
    if (n > transfer->maxBodyBytes - std::min(transfer->maxBodyBytes, transfer->response.body.size())) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->response.body.append(data, n);
    return n;
}

namespace {

std::string trimmed(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    return std::string(text.substr(a, b - a));
}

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
    if (colon == std::string_view::npos || colon == 0) return size * count;
    std::string name = trimmed(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = trimmed(line.substr(colon + 1));
    auto [it, inserted] = response->headers.emplace(name, value);
    if (!inserted) it->second += ", " + value;
    return size * count;
}

}  // namespace

CurlHttp::CurlHttp() : CurlHttp(Options{}) {}

CurlHttp::CurlHttp(Options options) : options_(std::move(options)) {
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (!multi_) {
        Log::error("web client: cannot start libcurl; every request will fail");
        return;
    }
    worker_ = std::thread([this] { run(); });
}

CurlHttp::~CurlHttp() {
    stopping_ = true;
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttp::get(HttpRequest request, std::function<void(const HttpResponse&)> done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    ++inFlight_;
    std::lock_guard lock(mutex_);
    if (!multi_) {
        transfer->response.networkError = true;
        transfer->response.error = "web client unavailable";
        finished_.push_back(std::move(transfer));
        return;
    }
    incoming_.push_back(std::move(transfer));
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void CurlHttp::poll() {
    std::deque<std::unique_ptr<Transfer>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(finished_);
    }
    for (auto& transfer : batch) {
        --inFlight_;
        if (transfer->done) transfer->done(transfer->response);
    }
}

size_t CurlHttp::inFlight() const {
    return inFlight_.load();
}

void CurlHttp::startTransfer(void* multi, std::unique_ptr<Transfer> transfer) {
    CURL* easy = curl_easy_init();
    auto fail = [&](const std::string& why) {
        transfer->response.networkError = true;
        transfer->response.error = why;
        if (easy) curl_easy_cleanup(easy);
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(transfer));
    };
    if (!easy) return fail("cannot create a libcurl transfer");

    const HttpRequest& req = transfer->request;
    curl_easy_setopt(easy, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options_.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options_.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options_.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    if (req.timeoutSeconds > 0) {
        long ms = std::max(1L, static_cast<long>(req.timeoutSeconds * 1000));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
        long connectMs = static_cast<long>(options_.connectTimeoutSeconds * 1000);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::clamp(connectMs, 1L, ms));
    } else if (options_.connectTimeoutSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(options_.connectTimeoutSeconds * 1000));
    }
    transfer->maxBodyBytes = req.maxBodyBytes > 0 ? req.maxBodyBytes : options_.maxBodyBytes;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttp::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer->response);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

    if (CURLMcode rc = curl_multi_add_handle(static_cast<CURLM*>(multi), easy); rc != CURLM_OK)
        return fail(std::string("cannot start the request: ") + curl_multi_strerror(rc));
    transfer->easy = easy;
    active_.push_back(std::move(transfer));
}

void CurlHttp::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    while (!stopping_) {
        std::deque<std::unique_ptr<Transfer>> starting;
        {
            std::lock_guard lock(mutex_);
            starting.swap(incoming_);
        }
        for (auto& transfer : starting) startTransfer(multi, std::move(transfer));

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            Transfer* raw = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
            auto it = std::find_if(active_.begin(), active_.end(), [&](auto& t) { return t.get() == raw; });
            if (it == active_.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(*it);
            active_.erase(it);
            CURLcode result = msg->data.result;
            if (result == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                transfer->response.status = status;
            } else {
                transfer->response.networkError = true;
                std::string detail = transfer->errorText;
                transfer->response.error = curl_easy_strerror(result);
                if (!detail.empty()) transfer->response.error += ": " + detail;
                if (transfer->tooLarge)
                    transfer->response.error =
                        "the reply is larger than " + std::to_string(transfer->maxBodyBytes) + " bytes";
                transfer->response.status = 0;
                transfer->response.headers.clear();
                transfer->response.body.clear();
            }
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            transfer->easy = nullptr;
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(transfer));
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    // Shutting down: abandon whatever is still running; no callback will run for it.
    for (auto& transfer : active_) {
        curl_multi_remove_handle(multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
    }
    active_.clear();
}

}  // namespace engine
