#pragma once
// The server's HTTP/1.1 front: one thread waits on every socket (epoll) and reads requests as their
// bytes arrive; only a complete request goes to a worker thread, and its answer is written back by
// the same thread. So a client that sends slowly, or not at all, holds a little memory and no worker:
// the players behind it are served as if it were not there. Each request must arrive whole within a
// deadline of its own (408 after it), however slowly its bytes trickle; connections per client
// address are capped; pipelined requests are answered one after another, in order. On a machine with
// several cores more than one such thread (event loop) runs, each with the connections it accepted, so
// the reading, parsing and writing of many clients is not bound to one core.
#include <sys/types.h>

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
#include <vector>

#include "server/HttpMessage.h"
#include "server/HttpRequestParser.h"

namespace server {

class HttpListener {
public:
    struct Options {
        size_t maxRequestBytes = 8192;
        int workers = 8;
        std::chrono::milliseconds requestTimeout{10'000};   // a whole request, from its first byte
        std::chrono::milliseconds keepAliveTimeout{5'000};  // an idle connection between requests
        int maxConnectionsPerAddress = 32;
        int eventLoops = 1;  // threads that wait on sockets; each connection stays on the one that took it
    };
    struct Callbacks {
        // Runs on a worker: fills the answer to a complete request.
        std::function<void(HttpRequest&, HttpResponse&)> handle;
        // Runs on the listener's thread: fills the answer for a request refused before a handler saw
        // it (malformed, too large, too slow, too many connections).
        std::function<void(HttpResponse&, int status, const std::string& message)> refuse;
        // Called once per answer (or refused connection), with the handler's time if any; from the
        // listener's thread or a worker.
        std::function<void(const HttpRequest&, const HttpResponse&, std::optional<double> millis)> log;
        // Peers whose connections are not capped (trusted proxies carry many clients each).
        std::function<bool(const std::string& peer)> uncapped;
        // Requests whose handler never waits (no store, no lock held long) run on the listener's
        // thread at once instead of going to a worker and back.
        std::function<bool(const HttpRequest&)> quick;
    };

    HttpListener(Options options, Callbacks callbacks);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds and listens; port 0 picks a free one. Returns the port; throws std::runtime_error.
    // metrics marks requests arriving here (the separate metrics address).
    int listen(const std::string& host, int port, bool metrics = false);
    // Serves until stop(): then stops accepting, drops idle connections, finishes the requests in
    // flight and returns. False when serving could not start.
    bool run();
    // Safe from any thread (and a signal-handling one), also before run().
    void stop();

    int openConnections() const { return open_.load(); }

private:
    struct Connection;
    struct Loop;
    struct Finished {
        uint64_t id;
        HttpRequest request;
        HttpResponse response;
        bool keepAlive;
        double millis;
    };
    struct Job {
        Loop* loop;
        uint64_t id;
        HttpRequest request;
        bool keepAlive;
    };

    void serve(Loop& loop);
    void beginStopping(Loop& loop);
    void acceptFrom(Loop& loop, size_t listenerIndex);
    void adopt(Loop& loop, int fd, std::string peer, bool metrics, bool capped);
    void onReadable(Connection& c);
    void onWritable(Connection& c);
    void processBuffer(Connection& c);
    void processOne(Connection& c);
    void runHandler(HttpRequest& request, HttpResponse& response, double& millis);
    void refuse(Connection& c, HttpRequest request, int status, const std::string& message);
    void queueAnswer(Connection& c, const HttpRequest& request, HttpResponse& response, bool keepAlive);
    void startWriting(Connection& c);
    void afterWritten(Connection& c);
    void waitForRequest(Connection& c);
    void closeConnection(Loop& loop, uint64_t id);
    void takeFinished(Loop& loop);  // and the connections other loops accepted for it
    void checkDeadlines(Loop& loop);
    void watchListeners(Loop& loop, bool on);
    void watch(Connection& c, uint32_t events);
    void workerLoop();
    static void wake(Loop& loop);

    Options options_;
    Callbacks callbacks_;
    HttpRequestParser parser_;
    struct ListenSocket {
        int fd;
        bool metrics;
    };
    // Every loop watches every listening socket; the kernel hands each new connection to one of them.
    std::vector<ListenSocket> listeners_;
    std::mutex listenersMutex_;  // closing the listening sockets against accepting from them
    bool listenersClosed_ = false;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::atomic<size_t> nextLoop_{0};  // new connections go to the loops in turn
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> open_{0};
    size_t maxConnections_ = 1024;

    std::mutex perAddressMutex_;
    std::unordered_map<std::string, int> perAddress_;

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    bool workersStop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace server
