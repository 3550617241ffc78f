#pragma once
// The server's HTTP/1.1 front, on libmicrohttpd: the library reads and parses requests on a few
// event-loop threads (poll) and writes the answers; a request whose handler may wait (the store's
// endpoints) is suspended and handed to a worker thread, so a slow or silent client holds a little
// memory and no thread, and a slow store call holds a worker and no loop. What the library leaves to
// its user is here: the per-address connection cap (its accept policy), a deadline for each request
// to arrive whole however slowly it trickles in (408), the refusal of any request body (413), the
// request line and header limits of max_request_bytes (414, 431), one Host header, the absolute form
// of the request address, the access log of every answer including the library's own refusals, and
// a stop that answers the requests in flight.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/HttpMessage.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace server {

class HttpFront {
public:
    struct Options {
        size_t maxRequestBytes = 8192;
        int workers = 8;
        std::chrono::milliseconds requestTimeout{10'000};   // a whole request, from when it may start
        std::chrono::milliseconds keepAliveTimeout{5'000};  // a connection with no traffic at all
        int maxConnectionsPerAddress = 32;
        int eventLoops = 1;  // the library's threads; each connection stays on the one that took it
    };
    struct Callbacks {
        // Runs on a worker (or, when quick() says so, on the loop): fills the answer to a request.
        std::function<void(HttpRequest&, HttpResponse&)> handle;
        // Fills the answer for a request refused before a handler saw it (malformed, too large, too
        // slow, too many connections); the status is set already.
        std::function<void(HttpRequest&, HttpResponse&, int status, const std::string& message)> refuse;
        // Called once per answer (or refused connection), with the handler's time if any.
        std::function<void(const HttpRequest&, const HttpResponse&, std::optional<double> millis)> log;
        // Peers whose connections are not capped (trusted proxies carry many clients each).
        std::function<bool(const std::string& peer)> uncapped;
        // Requests whose handler never waits run on the loop's thread at once.
        std::function<bool(const HttpRequest&)> quick;
        // The key a peer's connections are counted under (an IPv6 client's /64); the peer itself
        // when unset.
        std::function<std::string(const std::string& peer)> addressKey;
    };

    HttpFront(Options options, Callbacks callbacks);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds and listens; port 0 picks a free one. Returns the port; throws std::runtime_error.
    // metrics marks requests arriving here (the separate metrics address).
    int listen(const std::string& host, int port, bool metrics = false);
    // Serves until stop(): then stops accepting, drops idle connections and requests still arriving,
    // answers the requests in flight and returns. False when serving could not start.
    bool run();
    // Safe from any thread (and a signal-handling one), also before run().
    void stop();
    // From now on every answer closes its connection (a rolling restart moves the clients and the
    // proxy's pooled connections elsewhere before the listener goes).
    void closeAfterEachAnswer() { closeAfterAnswer_.store(true); }

    // Settings that may change while serving (a reload).
    void setMaxConnectionsPerAddress(int cap) { maxPerAddress_.store(cap); }

    int openConnections() const { return open_.load(); }

    struct Connection;  // per connection, the library's socket context
    struct Request;     // per request, the library's request context

private:
    struct Listener {
        HttpFront* front = nullptr;
        int fd = -1;
        bool metrics = false;
        MHD_Daemon* daemon = nullptr;
    };
    struct Job {
        Request* request;
    };

    friend struct HttpFrontGlue;  // the library's callbacks (HttpFront.cpp)

    // The first look at a request whose head has arrived: false when it was refused (the answer is
    // queued and the connection closes after it).
    bool check(Request& r, MHD_Connection* connection, const char* method, const char* version);
    int queueAnswer(Request& r, MHD_Connection* connection);
    void refuse(Request& r, int status, const std::string& message);
    void runHandler(Request& r);
    void workerLoop();
    void watchDeadlines();
    void expire(Connection& c);
    void releaseAddress(const std::string& key, bool refused);
    void logLibraryRefusal(const Connection& c, const Request* r, int status);

    Options options_;
    Callbacks callbacks_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> closeAfterAnswer_{false};
    std::atomic<bool> watcherStop_{false};
    std::atomic<int> open_{0};
    std::atomic<int> inFlight_{0};  // requests taken for handling and not yet answered in full
    std::atomic<int> maxPerAddress_;
    std::mutex stopMutex_;
    std::condition_variable stopChanged_;

    std::mutex perAddressMutex_;
    std::unordered_map<std::string, int> perAddress_;
    std::unordered_map<std::string, int> refusedPerAddress_;

    // Every open connection, for the deadline watcher.
    std::mutex connectionsMutex_;
    std::unordered_set<Connection*> connections_;
    std::thread deadlineThread_;

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    bool workersStop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace server
