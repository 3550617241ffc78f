#pragma once
// The real web client: libcurl's multi interface on one worker thread, which loads libcurl when the
// client starts (a missing libcurl fails every request). get() only queues the request;
// the worker runs every transfer side by side, and poll() (called by the World at the start of each
// frame) hands the finished ones to their callbacks on the main thread. Destroying the client stops
// the worker and abandons the requests still running: their callbacks never run.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Http.h"

namespace engine {

class CurlHttp : public Http {
public:
    struct Options {
        // Redirects are not followed: the game's server answers its API calls directly, and the one
        // address that redirects (the other-apps page) goes to the browser, not through here. A
        // redirect therefore arrives as its own 3xx status, which every caller treats as a failure.
        bool followRedirects = false;
        long maxRedirects = 5;
        std::string userAgent = "Hoglet";
        // Time allowed to open the connection, within the request's own time-out.
        double connectTimeoutSeconds = 10;
        // The largest reply body, after decoding, for requests that set no limit of their own.
        size_t maxBodyBytes = 1024 * 1024;
        // Requests wait (queued) and libcurl is not loaded until start(): the window holds the web
        // client until its first frame is shown, as loading libcurl meanwhile slows that frame.
        bool held = false;
    };

    CurlHttp();
    explicit CurlHttp(Options options);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    // Lets a held client load libcurl and run the queued requests (no effect when not held).
    void start();

    // A time-out of 0 or less means none. Only http and https addresses are fetched.
    void get(HttpRequest request, std::function<void(const HttpResponse&)> done) override;
    void poll() override;
    // Requests queued or running whose callback has not run yet.
    size_t inFlight() const override;

private:
    struct Transfer;
    static size_t onBody(char* data, size_t size, size_t count, void* user);
    void run();
    void startTransfer(void* multi, std::unique_ptr<Transfer> transfer);

    Options options_;
    mutable std::mutex mutex_;
    std::deque<std::unique_ptr<Transfer>> incoming_;  // queued by get(), taken by the worker
    std::deque<std::unique_ptr<Transfer>> finished_;  // done by the worker, delivered by poll()
    std::vector<std::unique_ptr<Transfer>> active_;   // running; the worker's alone
    std::atomic<size_t> inFlight_{0};
    std::atomic<bool> stopping_{false};
    void* multi_ = nullptr;  // CURLM*, made and owned by the worker (set under mutex_)
    struct Api;
    static const Api* loadApi(std::string& error);
    const Api* curl_ = nullptr;  // the loaded library's entry points, set with multi_
    bool unavailable_ = false;   // libcurl could not be started (under mutex_)
    bool startAllowed_ = true;   // false while held (under mutex_)
    std::condition_variable started_;
    std::thread worker_;
};

}  // namespace engine
