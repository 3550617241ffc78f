/*
 * Serves HTTP with one or more epoll loops and a pool of worker threads. A loop accepts a socket,
 * gives it to one of the loops in turn, and that loop reads and parses its requests. A request is
 * either answered on the loop at once or queued for a worker, which runs the handler and puts the
 * answer on the owning loop's finished list to be sent. While the loops run, a connection is
 * touched by its own loop's thread alone; what crosses threads goes through mutex-guarded lists
 * and a wake-up descriptor. Listening sockets have to be opened before run(), which blocks while
 * the loops serve.
 */
#include "server/HttpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "server/ServerLog.h"

namespace server {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr uint64_t kWakeId = 0;  // listening sockets are 1 + their index
constexpr size_t kReadChunk = 16 * 1024;
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

// The text is also the key of perAddress_, so a v4 client counts under the same key whether it
// came in on a v4 or a dual-stack socket. Any other address family gives "-".
std::string peerText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "-";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);  // a v4 client on a dual-stack socket
        } else {
            inet_ntop(AF_INET6, &v6, text, sizeof text);
        }
    }
    return text;
}

// Content-Length and Connection from the handler are skipped because both are written here, from
// the body and from keepAlive; a second copy could contradict them. HTTP/1.1 keeps connections
// open by default, so keep-alive is spelled out only for minor version 0.
std::string serialize(const HttpResponse& response, bool keepAlive, int minorVersion) {
    std::string out;
    out.reserve(256 + response.body.size());
    out.append("HTTP/1.1 ").append(std::to_string(response.status)).append(" ");
    out.append(reasonPhrase(response.status)).append("\r\n");
    for (const auto& [name, value] : response.headers) {
        if (headerNameEquals(name, "Content-Length") || headerNameEquals(name, "Connection")) continue;
        out.append(name).append(": ").append(value).append("\r\n");
    }
    out.append("Content-Length: ").append(std::to_string(response.body.size())).append("\r\n");
    if (!keepAlive) {
        out.append("Connection: close\r\n");
    } else if (minorVersion == 0) {
        out.append("Connection: keep-alive\r\n");
    }
    out.append("\r\n");
    // The length sent above still counts a body left out here, which is what an answer to HEAD
    // looks like.
    if (!response.omitBody) out.append(response.body);
    return out;
}

}  // namespace

// One event loop with the connections it owns. finishedMutex guards finished and incoming, which
// other threads fill; the connections and the stop and pause fields are used by the loop's own
// thread while it runs and have no lock.
struct HttpListener::Loop {
    int epoll = -1;
    int wakeFd = -1;
    std::thread thread;  // loops after the first; the first runs on run()'s caller
    bool stopping = false;
    SteadyClock::time_point stopDeadline{};
    bool acceptPaused = false;
    SteadyClock::time_point acceptPausedUntil{};
    SteadyClock::time_point lastDeadlineCheck{};
    // Counts up and is not reused, so a late event or answer for a closed connection finds
    // nothing, even when a newer connection has the same descriptor number. Starting at 16 leaves
    // 1 to 15 for listening sockets.
    uint64_t nextId = 16;  // ids below are the listening sockets and the wake-up descriptor
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections;
    std::mutex finishedMutex;  // answers from the workers, and connections another loop accepted
    std::vector<Finished> finished;
    struct Incoming {
        int fd;
        std::string peer;
        bool metrics;
        bool capped;
    };
    std::vector<Incoming> incoming;
};

struct HttpListener::Connection {
    // A request goes from Reading to Handling to Writing; one answered on the loop skips Handling.
    // After Writing the connection returns to Reading, or goes to Draining when it is to be
    // closed.
    enum class State { Reading, Handling, Writing, Draining };
    Loop* loop = nullptr;
    uint64_t id = 0;
    int fd = -1;
    std::string peer;
    bool metrics = false;
    bool capped = false;
    State state = State::Reading;
    std::string in;
    // Offset into in that is passed to the parser. Erasing bytes from the front of in shifts the
    // rest, so processOne() sets it back to 0 then.
    size_t scanFrom = 0;
    std::string out;
    size_t outPos = 0;
    bool closeAfterWrite = false;
    bool requestStarted = false;  // bytes of the next request have arrived
    // Set when a phase begins and not moved by later reads or sends, so a client that trickles
    // single bytes still runs out of time. It is ignored while Handling.
    SteadyClock::time_point deadline;
    bool processing = false;  // inside processBuffer()
    bool reprocess = false;   // a request may be waiting in the buffer again
    // What epoll was last told about this socket; watch() compares with it to save system calls.
    uint32_t events = 0;
    bool watched = false;
};

// The callbacks are shared by all loops and workers and can run on several threads at the same
// time, so they must cope with that. At least one loop is made whatever the options say, because
// run() serves loops_[0] on its caller's thread.
HttpListener::HttpListener(Options options, Callbacks callbacks)
    : options_(options), callbacks_(std::move(callbacks)), parser_(options.maxRequestBytes) {
    for (int i = 0; i < std::max(1, options_.eventLoops); ++i) {
        auto loop = std::make_unique<Loop>();
        loop->epoll = epoll_create1(EPOLL_CLOEXEC);
        loop->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        bool ready = loop->epoll >= 0 && loop->wakeFd >= 0;
        if (ready) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = kWakeId;
            epoll_ctl(loop->epoll, EPOLL_CTL_ADD, loop->wakeFd, &event);
        }
        loops_.push_back(std::move(loop));
        if (!ready) throw std::runtime_error("cannot set up the listener's event loop");
    }
    // Leave room under the descriptor limit for the database and the log.
    rlimit limit{};
    // A limit of 1024 descriptors gives 960 connections. With a limit of 128 or less, or an
    // unlimited one, maxConnections_ keeps the value it had.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur > 128) {
        maxConnections_ = static_cast<size_t>(limit.rlim_cur) - 64;
    }
}

// After a completed run() the workers are joined and the connections closed, so little is left to
// do here. When run() was not called or returned false, the listening sockets are still open and
// are closed at the end.
HttpListener::~HttpListener() {
    {
        std::lock_guard lock(jobsMutex_);
        workersStop_ = true;
    }
    jobsReady_.notify_all();
    for (auto& worker : workers_) worker.join();
    for (auto& loop : loops_) {
        if (loop->thread.joinable()) loop->thread.join();
        for (auto& [id, c] : loop->connections) ::close(c->fd);
        if (loop->wakeFd >= 0) ::close(loop->wakeFd);
        if (loop->epoll >= 0) ::close(loop->epoll);
    }
    if (!listenersClosed_) {
        for (const auto& l : listeners_) ::close(l.fd);
    }
}

// Tries each address the host resolves to and keeps the first that can be bound; an empty host
// means the wildcard address. Returns the port really bound, so port 0 lets the kernel choose and
// tells the caller which one it took. Must come before run(), which registers the sockets with the
// loops and reads listeners_ without a lock.
int HttpListener::listen(const std::string& host, int port, bool metrics) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    std::string where = host + ":" + service;
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        throw std::runtime_error("cannot listen on " + where + ": unknown address");
    }
    std::string error = "no usable address";
    int fd = -1;
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
            // Read before close(), which may change errno. If no address works, the error of the
            // last failed bind or listen is the one reported.
            error = std::strerror(errno);
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) throw std::runtime_error("cannot listen on " + where + ": " + error);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    int boundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                      : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    listeners_.push_back({fd, metrics});
    return boundPort;
}

// May be called from any thread. The eventfd keeps its count until it is read, so a wake-up sent
// before the loop starts to wait is not lost, and several of them are cleared by one read.
void HttpListener::wake(Loop& loop) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(loop.wakeFd, &one, sizeof one);
}

// Only sets the flag and wakes the loops; each loop then does its own part in beginStopping(), on
// its own thread. Called before run(), it makes run() return true at once.
void HttpListener::stop() {
    stopRequested_.store(true);
    for (auto& loop : loops_) wake(*loop);
}

// Brings epoll in line with the wanted events, calling it only when something changes. Zero events
// takes the socket out of the set altogether, because epoll reports errors and hang-ups even for
// an empty mask, and a waiting loop would spin on them.
void HttpListener::watch(Connection& c, uint32_t events) {
    if (c.watched && c.events == events) return;
    epoll_event event{};
    event.events = events;
    event.data.u64 = c.id;
    if (events == 0) {
        if (c.watched) epoll_ctl(c.loop->epoll, EPOLL_CTL_DEL, c.fd, &event);
        c.watched = false;
    } else {
        epoll_ctl(c.loop->epoll, c.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &event);
        c.watched = true;
    }
    c.events = events;
}

// Pausing removes the sockets and resuming adds them again, since epoll does not allow modifying
// an entry that was added with EPOLLEXCLUSIVE. The lock keeps another loop from closing the
// sockets halfway through.
void HttpListener::watchListeners(Loop& loop, bool on) {
    std::lock_guard lock(listenersMutex_);
    if (listenersClosed_) return;
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (on) {
            epoll_event event{};
            event.events = EPOLLIN | EPOLLEXCLUSIVE;
            event.data.u64 = 1 + i;
            epoll_ctl(loop.epoll, EPOLL_CTL_ADD, listeners_[i].fd, &event);
        } else {
            epoll_ctl(loop.epoll, EPOLL_CTL_DEL, listeners_[i].fd, nullptr);
        }
    }
}

// Returns false if a listening socket cannot be registered; that happens before any thread is
// started, so there is nothing to join. Otherwise it blocks until the loops end and returns true.
bool HttpListener::run() {
    if (stopRequested_.load()) return true;
    for (auto& loop : loops_) {
        for (size_t i = 0; i < listeners_.size(); ++i) {
            // Exclusive: a new connection wakes one of the loops, not all of them.
            epoll_event event{};
            event.events = EPOLLIN | EPOLLEXCLUSIVE;
            event.data.u64 = 1 + i;
            if (epoll_ctl(loop->epoll, EPOLL_CTL_ADD, listeners_[i].fd, &event) != 0) return false;
        }
    }
    int workers = std::max(1, options_.workers);
    for (int i = 0; i < workers; ++i) {
        workers_.emplace_back([this] {
            pthread_setname_np(pthread_self(), "http-worker");
            workerLoop();
        });
    }
    for (size_t i = 1; i < loops_.size(); ++i) {
        Loop* loop = loops_[i].get();
        loop->thread = std::thread([this, loop] {
            pthread_setname_np(pthread_self(), "http-loop");
            serve(*loop);
        });
    }
    serve(*loops_[0]);
    // The loops must end before the workers are told to stop: a stopping loop still waits for the
    // answers of requests that are being handled.
    for (size_t i = 1; i < loops_.size(); ++i) loops_[i]->thread.join();
    {
        std::lock_guard lock(jobsMutex_);
        workersStop_ = true;
    }
    jobsReady_.notify_all();
    for (auto& worker : workers_) worker.join();
    workers_.clear();
    for (auto& loop : loops_) {
        // The ids are copied first because closeConnection() erases from the map being walked.
        // What is left here are connections that outlived the stop deadline or whose loop failed.
        std::vector<uint64_t> rest;
        for (auto& [id, c] : loop->connections) rest.push_back(id);
        for (uint64_t id : rest) closeConnection(*loop, id);
    }
    return true;
}

// Runs once per loop, on that loop's thread. From here the loop has one requestTimeout to finish
// its answers before serve() gives up on the rest.
void HttpListener::beginStopping(Loop& loop) {
    loop.stopping = true;
    loop.stopDeadline = SteadyClock::now() + options_.requestTimeout;
    {
        // The first loop to stop closes the listening sockets for all (closing takes them out of
        // every loop's epoll).
        std::lock_guard lock(listenersMutex_);
        if (!listenersClosed_) {
            for (const auto& l : listeners_) ::close(l.fd);
            listenersClosed_ = true;
        }
    }
    // Requests being read are dropped; those with a handler finish and are answered.
    std::vector<uint64_t> idle;
    for (auto& [id, c] : loop.connections) {
        if (c->state == Connection::State::Reading || c->state == Connection::State::Draining) {
            idle.push_back(id);
        } else {
            // Covers answers already being sent. For a request still with its handler,
            // queueAnswer() decides again and turns keep-alive off because the loop is stopping.
            c->closeAfterWrite = true;
        }
    }
    for (uint64_t id : idle) closeConnection(loop, id);
}

void HttpListener::serve(Loop& loop) {
    std::vector<epoll_event> events(256);
    while (true) {
        if (stopRequested_.load() && !loop.stopping) beginStopping(loop);
        if (loop.stopping && (loop.connections.empty() || SteadyClock::now() > loop.stopDeadline)) break;

        // The 100 ms limit lets deadlines and the end of an accept pause be noticed when no event
        // arrives.
        int ready = epoll_wait(loop.epoll, events.data(), static_cast<int>(events.size()), 100);
        if (ready < 0 && errno != EINTR) {
            ServerLog::error(std::string("waiting for connections failed: ") + std::strerror(errno));
            break;
        }
        for (int i = 0; i < ready; ++i) {
            uint64_t id = events[static_cast<size_t>(i)].data.u64;
            uint32_t what = events[static_cast<size_t>(i)].events;
            if (id == kWakeId) {
                uint64_t count = 0;
                [[maybe_unused]] ssize_t n = ::read(loop.wakeFd, &count, sizeof count);
                continue;
            }
            // Ids 1 up to the number of listeners are listening sockets. With two of them, id 2 is
            // listeners_[1], and the first connection has id 16.
            if (id <= listeners_.size()) {
                if (!loop.stopping) acceptFrom(loop, id - 1);
                continue;
            }
            // An earlier event in the same batch may have closed this connection, so the id is
            // looked up instead of keeping a pointer in the event.
            auto it = loop.connections.find(id);
            if (it == loop.connections.end()) continue;
            Connection& c = *it->second;
            // Errors and hang-ups go to onWritable() too, where the failing send closes the
            // connection. In Handling neither branch applies.
            if (c.state == Connection::State::Writing && (what & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
                onWritable(c);
            } else if (c.state == Connection::State::Reading || c.state == Connection::State::Draining) {
                onReadable(c);
            }
        }
        takeFinished(loop);
        checkDeadlines(loop);
    }
}

void HttpListener::acceptFrom(Loop& loop, size_t listenerIndex) {
    // Bounded so that a burst of new connections cannot hold up those already open. epoll is
    // level-triggered here and reports the socket again if the queue still has entries.
    for (int n = 0; n < 64; ++n) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        int fd = -1;
        bool metrics = false;
        {
            // Held across accept4() so that another loop that begins to stop cannot close the
            // descriptor, and its number be reused, between looking it up and accepting on it.
            std::lock_guard lock(listenersMutex_);
            if (listenersClosed_) return;
            metrics = listeners_[listenerIndex].metrics;
            fd = accept4(listeners_[listenerIndex].fd, reinterpret_cast<sockaddr*>(&address), &length,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        }
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: stop looking at the queue for a moment instead of spinning on it.
                ServerLog::error("cannot accept connections: out of file descriptors");
                watchListeners(loop, false);
                loop.acceptPaused = true;
                loop.acceptPausedUntil = SteadyClock::now() + kAcceptPause;
            }
            return;  // EAGAIN: the queue is empty; other errors concern that one connection only
        }
        std::string peer = peerText(address);
        // Without an uncapped callback every address is capped. The result stays with the
        // connection, so that closing it lowers the count exactly when accepting it raised it.
        bool capped = !(callbacks_.uncapped && callbacks_.uncapped(peer));
        bool admitted = static_cast<size_t>(open_.load()) < maxConnections_;
        if (admitted && capped) {
            std::lock_guard lock(perAddressMutex_);
            // Creates the entry at 0 for a new address. If the limit is zero or less, that entry
            // is refused straight away and taken out again, so the map does not collect unused
            // addresses.
            int& count = perAddress_[peer];
            admitted = count < options_.maxConnectionsPerAddress;
            if (admitted) {
                ++count;
            } else if (count == 0) {
                perAddress_.erase(peer);
            }
        }
        if (!admitted) {
            // Told why in a few bytes the socket's buffer surely takes, then closed.
            HttpRequest request;
            request.peer = request.client = peer;
            HttpResponse response;
            if (callbacks_.refuse) callbacks_.refuse(response, 429, "too many connections");
            // Set after the callback, so the status stays 429 whatever the callback puts in the
            // response.
            response.status = 429;
            std::string text = serialize(response, false, 1);
            [[maybe_unused]] ssize_t sent = ::send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            ::close(fd);
            if (callbacks_.log) callbacks_.log(request, response, std::nullopt);
            continue;
        }
        int one = 1;
        // Answers are small and written at once; without this, Nagle's algorithm and delayed ACKs hold
        // each one back by tens of milliseconds.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Counted before the hand-over, so that connections waiting in another loop's incoming
        // list also count against maxConnections_.
        open_.fetch_add(1);
        // The loops take new connections in turn: whichever loop the kernel woke would otherwise take a
        // whole burst of them and carry their requests alone.
        Loop& target = *loops_[nextLoop_.fetch_add(1) % loops_.size()];
        if (&target == &loop) {
            adopt(loop, fd, std::move(peer), metrics, capped);
        } else {
            bool first = false;
            {
                std::lock_guard lock(target.finishedMutex);
                // Must be looked at before the push. If either list already holds something,
                // whoever put it there sends the wake-up.
                first = target.finished.empty() && target.incoming.empty();
                target.incoming.push_back({fd, std::move(peer), metrics, capped});
            }
            if (first) wake(target);
        }
    }
}

// Runs on the thread of the loop that gets the connection, either directly from acceptFrom() or
// through takeFinished(), which is why the map needs no lock.
void HttpListener::adopt(Loop& loop, int fd, std::string peer, bool metrics, bool capped) {
    auto c = std::make_unique<Connection>();
    c->loop = &loop;
    c->id = loop.nextId++;
    c->fd = fd;
    c->peer = std::move(peer);
    c->metrics = metrics;
    c->capped = capped;
    c->deadline = SteadyClock::now() + options_.requestTimeout;
    c->requestStarted = true;  // a new connection owes its first request within the deadline
    Connection& ref = *c;
    loop.connections.emplace(c->id, std::move(c));
    watch(ref, EPOLLIN | EPOLLRDHUP);
}

// Reads one chunk per event. Whatever remains in the socket is reported again in the next round,
// so one busy client cannot keep the loop to itself.
void HttpListener::onReadable(Connection& c) {
    char buffer[kReadChunk];
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        closeConnection(*c.loop, c.id);  // the client went away (or the drained one finished)
        return;
    }
    if (c.state == Connection::State::Draining) return;  // discarded: we answered and are closing
    // The first bytes after an idle keep-alive wait start the request's own time limit; later
    // bytes do not extend it.
    if (!c.requestStarted) {
        c.requestStarted = true;
        c.deadline = SteadyClock::now() + options_.requestTimeout;
    }
    c.in.append(buffer, static_cast<size_t>(n));
    processBuffer(c);
}

void HttpListener::processBuffer(Connection& c) {
    // Answering one request can start reading the next one already waiting (pipelined); that comes
    // back here, and is done by this loop instead of ever deeper calls.
    if (c.processing) {
        c.reprocess = true;
        return;
    }
    // Copied because processOne() may close the connection and free c; afterwards only the id and
    // the loop can be used to find out.
    const uint64_t id = c.id;
    Loop& loop = *c.loop;
    c.processing = true;
    do {
        c.reprocess = false;
        processOne(c);
        if (loop.connections.find(id) == loop.connections.end()) return;  // closed meanwhile
    } while (c.reprocess && c.state == Connection::State::Reading);
    c.processing = false;
}

// Used by both workers and loops. Nothing may escape from the handler, since an exception leaving
// a thread ends the process; whatever it had filled in so far is thrown away and a 500 is sent
// instead.
void HttpListener::runHandler(HttpRequest& request, HttpResponse& response, double& millis) {
    auto start = SteadyClock::now();
    try {
        callbacks_.handle(request, response);
    } catch (...) {
        response = HttpResponse{};
        if (callbacks_.refuse) callbacks_.refuse(response, 500, "internal error");
        response.status = 500;
    }
    millis = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Takes at most one request off the buffer. Once it has answered or refused, c may be closed and
// freed, so each of those paths returns without touching it again.
void HttpListener::processOne(Connection& c) {
    HttpParseResult result = parser_.parse(c.in, c.scanFrom);
    if (result.kind == HttpParseResult::Kind::Incomplete) {
        // The parser can use up bytes without having a whole request yet; they are dropped so they
        // are not scanned again.
        if (result.consumed > 0) {
            c.in.erase(0, result.consumed);
            c.scanFrom = 0;
        }
        return;
    }
    if (result.kind == HttpParseResult::Kind::Error) {
        result.request.peer = result.request.client = c.peer;
        result.request.metricsListener = c.metrics;
        // The bad bytes stay in the buffer, as the connection closes after this answer and no
        // further request is parsed from it.
        refuse(c, std::move(result.request), result.errorStatus, result.errorText);
        return;
    }
    c.in.erase(0, result.consumed);
    c.scanFrom = 0;
    result.request.peer = result.request.client = c.peer;
    result.request.metricsListener = c.metrics;
    if (callbacks_.quick && callbacks_.quick(result.request)) {
        // Answered here at once: no hand-over to a worker and back for what needs no store.
        HttpResponse response;
        double millis = 0;
        runHandler(result.request, response, millis);
        if (callbacks_.log) callbacks_.log(result.request, response, millis);
        queueAnswer(c, result.request, response, result.keepAlive);
        return;
    }
    c.state = Connection::State::Handling;
    watch(c, 0);  // the next request waits in the socket until this one is answered
    {
        std::lock_guard lock(jobsMutex_);
        // The job carries the connection's id and not a pointer, so the worker never touches the
        // connection; the loop looks it up again when the answer is back.
        jobs_.push_back({c.loop, c.id, std::move(result.request), result.keepAlive});
    }
    jobsReady_.notify_one();
}

// Answers without running a handler, so the log gets no duration, and ends the connection
// afterwards. The status is set again after the callback so that the callback cannot change it.
void HttpListener::refuse(Connection& c, HttpRequest request, int status, const std::string& message) {
    HttpResponse response;
    response.status = status;
    if (callbacks_.refuse) callbacks_.refuse(response, status, message);
    response.status = status;
    if (callbacks_.log) callbacks_.log(request, response, std::nullopt);
    queueAnswer(c, request, response, false);
}

// Common end of handled and refused requests. It tries to send straight away, so the connection
// may be gone when this returns.
void HttpListener::queueAnswer(Connection& c, const HttpRequest& request, HttpResponse& response,
                               bool keepAlive) {
    if (c.loop->stopping) keepAlive = false;
    c.out = serialize(response, keepAlive, request.minorVersion);
    c.outPos = 0;
    c.closeAfterWrite = !keepAlive;
    startWriting(c);
}

void HttpListener::startWriting(Connection& c) {
    c.state = Connection::State::Writing;
    c.deadline = SteadyClock::now() + options_.requestTimeout;
    onWritable(c);
}

// Sends as much as the socket takes and asks epoll for EPOLLOUT only when it is full, so a short
// answer usually needs no extra round through the loop. outPos remembers where to go on.
void HttpListener::onWritable(Connection& c) {
    while (c.outPos < c.out.size()) {
        ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            watch(c, EPOLLOUT);
            return;
        }
        if (n <= 0) {
            closeConnection(*c.loop, c.id);
            return;
        }
        c.outPos += static_cast<size_t>(n);
    }
    afterWritten(c);
}

void HttpListener::afterWritten(Connection& c) {
    c.out.clear();
    c.outPos = 0;
    if (c.closeAfterWrite) {
        // Read (and drop) what the client still sends for a moment before closing: closing with unread
        // bytes makes the kernel reset the connection, and the client may lose the answer with it.
        ::shutdown(c.fd, SHUT_WR);
        // Stopping skips the draining so that the loop does not have to wait for the client.
        if (c.loop->stopping) {
            closeConnection(*c.loop, c.id);
            return;
        }
        c.state = Connection::State::Draining;
        c.in.clear();
        c.deadline = SteadyClock::now() + kLingerTime;
        watch(c, EPOLLIN | EPOLLRDHUP);
        return;
    }
    waitForRequest(c);
}

// Leftover bytes mean the next request has begun and gets requestTimeout; an empty buffer gets the
// idle keepAliveTimeout. processBuffer() comes last because it may close the connection.
void HttpListener::waitForRequest(Connection& c) {
    c.state = Connection::State::Reading;
    c.requestStarted = !c.in.empty();
    c.deadline =
        SteadyClock::now() + (c.requestStarted ? options_.requestTimeout : options_.keepAliveTimeout);
    watch(c, EPOLLIN | EPOLLRDHUP);
    if (!c.in.empty()) processBuffer(c);  // a pipelined request already here
}

// An unknown id is ignored, so closing twice does no harm. c and its peer are read before the
// erase, which frees them.
void HttpListener::closeConnection(Loop& loop, uint64_t id) {
    auto it = loop.connections.find(id);
    if (it == loop.connections.end()) return;
    Connection& c = *it->second;
    if (c.watched) epoll_ctl(loop.epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    if (c.capped) {
        std::lock_guard lock(perAddressMutex_);
        auto count = perAddress_.find(c.peer);
        // The entry goes with the address's last connection, so the map holds only addresses that
        // have one open.
        if (count != perAddress_.end() && --count->second <= 0) perAddress_.erase(count);
    }
    loop.connections.erase(it);
    open_.fetch_sub(1);
}

// Swapping the lists out keeps the lock short. Sending an answer can go on to run the handler for
// a pipelined request, and workers must not wait for that.
void HttpListener::takeFinished(Loop& loop) {
    // Both under one lock: whoever adds to either list wakes the loop only when both were empty.
    std::vector<Finished> done;
    std::vector<Loop::Incoming> arrived;
    {
        std::lock_guard lock(loop.finishedMutex);
        done.swap(loop.finished);
        arrived.swap(loop.incoming);
    }
    for (auto& in : arrived) {
        if (loop.stopping) {
            // Accepted as the server began to stop: closed like the other connections not yet served.
            ::close(in.fd);
            open_.fetch_sub(1);
            if (in.capped) {
                std::lock_guard lock(perAddressMutex_);
                auto count = perAddress_.find(in.peer);
                if (count != perAddress_.end() && --count->second <= 0) perAddress_.erase(count);
            }
            continue;
        }
        adopt(loop, in.fd, std::move(in.peer), in.metrics, in.capped);
    }
    for (Finished& f : done) {
        auto it = loop.connections.find(f.id);
        if (it == loop.connections.end()) continue;
        queueAnswer(*it->second, f.request, f.response, f.keepAlive);
    }
}

void HttpListener::checkDeadlines(Loop& loop) {
    auto now = SteadyClock::now();
    // Deadlines are seconds long; looking ten times a second is exact enough and keeps a busy loop
    // with many connections from walking all of them after every event.
    if (now - loop.lastDeadlineCheck < std::chrono::milliseconds(100)) return;
    loop.lastDeadlineCheck = now;
    if (loop.acceptPaused && now >= loop.acceptPausedUntil && !loop.stopping) {
        loop.acceptPaused = false;
        watchListeners(loop, true);
    }
    // Collected first, since refusing or closing a connection can erase it from the map while it
    // is being walked.
    std::vector<uint64_t> expired;
    for (auto& [id, c] : loop.connections) {
        if (c->state != Connection::State::Handling && now >= c->deadline) expired.push_back(id);
    }
    for (uint64_t id : expired) {
        Connection& c = *loop.connections.at(id);
        // A client that connected but sent nothing has an empty buffer and is closed without a
        // 408.
        if (c.state == Connection::State::Reading && c.requestStarted && !c.in.empty()) {
            // Part of a request came, and the rest did not in time.
            HttpRequest request;
            request.peer = request.client = c.peer;
            c.in.clear();
            refuse(c, std::move(request), 408, "request took too long");
        } else {
            closeConnection(loop, id);  // idle, or not taking its answer, or done draining
        }
    }
}

void HttpListener::workerLoop() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(jobsMutex_);
            // On a stop, workers return only once the queue is empty, so jobs already accepted are
            // still handled.
            jobsReady_.wait(lock, [this] { return workersStop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HttpResponse response;
        double millis = 0;
        runHandler(job.request, response, millis);
        if (callbacks_.log) callbacks_.log(job.request, response, millis);  // here, not on the loop's thread
        Loop& loop = *job.loop;
        bool first = false;
        {
            std::lock_guard lock(loop.finishedMutex);
            // Tested before the push and under the same lock that takeFinished() takes, so an
            // answer cannot be left behind without a wake-up.
            first = loop.finished.empty() && loop.incoming.empty();
            loop.finished.push_back(
                {job.id, std::move(job.request), std::move(response), job.keepAlive, millis});
        }
        // One wake-up for answers finished together (a commit answers many uploads at once): the loop
        // takes all that are waiting when it wakes.
        if (first) wake(loop);
    }
}

}  // namespace server
