#include "server/HttpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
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
    if (!response.omitBody) out.append(response.body);
    return out;
}

}  // namespace

struct HttpListener::Connection {
    enum class State { Reading, Handling, Writing, Draining };
    uint64_t id = 0;
    int fd = -1;
    std::string peer;
    bool metrics = false;
    bool capped = false;
    State state = State::Reading;
    std::string in;
    size_t scanFrom = 0;
    std::string out;
    size_t outPos = 0;
    bool closeAfterWrite = false;
    bool requestStarted = false;  // bytes of the next request have arrived
    SteadyClock::time_point deadline;
    bool processing = false;  // inside processBuffer()
    bool reprocess = false;   // a request may be waiting in the buffer again
    uint32_t events = 0;
    bool watched = false;
};

HttpListener::HttpListener(Options options, Callbacks callbacks)
    : options_(options), callbacks_(std::move(callbacks)), parser_(options.maxRequestBytes) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wakeFd_ < 0) throw std::runtime_error("cannot set up the listener's event loop");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeId;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &event);
    // Leave room under the descriptor limit for the database and the log.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur > 128) {
        maxConnections_ = static_cast<size_t>(limit.rlim_cur) - 64;
    }
}

HttpListener::~HttpListener() {
    {
        std::lock_guard lock(jobsMutex_);
        workersStop_ = true;
    }
    jobsReady_.notify_all();
    for (auto& worker : workers_) worker.join();
    for (auto& [id, c] : connections_) ::close(c->fd);
    for (const auto& l : listeners_) ::close(l.fd);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (epoll_ >= 0) ::close(epoll_);
}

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

void HttpListener::wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void HttpListener::stop() {
    stopRequested_.store(true);
    wake();
}

void HttpListener::watch(Connection& c, uint32_t events) {
    if (c.watched && c.events == events) return;
    epoll_event event{};
    event.events = events;
    event.data.u64 = c.id;
    if (events == 0) {
        if (c.watched) epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, &event);
        c.watched = false;
    } else {
        epoll_ctl(epoll_, c.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &event);
        c.watched = true;
    }
    c.events = events;
}

bool HttpListener::run() {
    if (stopRequested_.load()) return true;
    int workers = std::max(1, options_.workers);
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { workerLoop(); });
    for (size_t i = 0; i < listeners_.size(); ++i) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = 1 + i;
        if (epoll_ctl(epoll_, EPOLL_CTL_ADD, listeners_[i].fd, &event) != 0) return false;
    }
    std::vector<epoll_event> events(256);
    SteadyClock::time_point stopDeadline{};
    while (true) {
        if (stopRequested_.load() && !stopping_) {
            stopping_ = true;
            stopDeadline = SteadyClock::now() + options_.requestTimeout;
            for (const auto& l : listeners_) {
                epoll_ctl(epoll_, EPOLL_CTL_DEL, l.fd, nullptr);
                ::close(l.fd);
            }
            listeners_.clear();
            // Requests being read are dropped; those with a handler finish and are answered.
            std::vector<uint64_t> idle;
            for (auto& [id, c] : connections_) {
                if (c->state == Connection::State::Reading || c->state == Connection::State::Draining) {
                    idle.push_back(id);
                } else {
                    c->closeAfterWrite = true;
                }
            }
            for (uint64_t id : idle) closeConnection(id);
        }
        if (stopping_ && (connections_.empty() || SteadyClock::now() > stopDeadline)) break;

        int ready = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 100);
        if (ready < 0 && errno != EINTR) {
            ServerLog::error(std::string("waiting for connections failed: ") + std::strerror(errno));
            break;
        }
        for (int i = 0; i < ready; ++i) {
            uint64_t id = events[static_cast<size_t>(i)].data.u64;
            uint32_t what = events[static_cast<size_t>(i)].events;
            if (id == kWakeId) {
                uint64_t count = 0;
                [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
                continue;
            }
            if (id <= listeners_.size()) {
                if (!stopping_) acceptFrom(listeners_[id - 1].fd, listeners_[id - 1].metrics);
                continue;
            }
            auto it = connections_.find(id);
            if (it == connections_.end()) continue;
            Connection& c = *it->second;
            if (c.state == Connection::State::Writing && (what & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
                onWritable(c);
            } else if (c.state == Connection::State::Reading || c.state == Connection::State::Draining) {
                onReadable(c);
            }
        }
        takeFinished();
        checkDeadlines();
    }
    {
        std::lock_guard lock(jobsMutex_);
        workersStop_ = true;
    }
    jobsReady_.notify_all();
    for (auto& worker : workers_) worker.join();
    workers_.clear();
    std::vector<uint64_t> rest;
    for (auto& [id, c] : connections_) rest.push_back(id);
    for (uint64_t id : rest) closeConnection(id);
    return true;
}

void HttpListener::acceptFrom(int listenFd, bool metrics) {
    for (int n = 0; n < 64; ++n) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        int fd =
            accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: stop looking at the queue for a moment instead of spinning on it.
                ServerLog::error("cannot accept connections: out of file descriptors");
                for (const auto& l : listeners_) epoll_ctl(epoll_, EPOLL_CTL_DEL, l.fd, nullptr);
                acceptPaused_ = true;
                acceptPausedUntil_ = SteadyClock::now() + kAcceptPause;
            }
            return;  // EAGAIN: the queue is empty; other errors concern that one connection only
        }
        std::string peer = peerText(address);
        bool capped = !(callbacks_.uncapped && callbacks_.uncapped(peer));
        if (connections_.size() >= maxConnections_ ||
            (capped && perAddress_[peer] >= options_.maxConnectionsPerAddress)) {
            // Told why in a few bytes the socket's buffer surely takes, then closed.
            HttpRequest request;
            request.peer = request.client = peer;
            HttpResponse response;
            if (callbacks_.refuse) callbacks_.refuse(response, 429, "too many connections");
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
        auto c = std::make_unique<Connection>();
        c->id = nextId_++;
        c->fd = fd;
        c->peer = peer;
        c->metrics = metrics;
        c->capped = capped;
        if (capped) ++perAddress_[peer];
        c->deadline = SteadyClock::now() + options_.requestTimeout;
        c->requestStarted = true;  // a new connection owes its first request within the deadline
        Connection& ref = *c;
        connections_.emplace(c->id, std::move(c));
        open_.store(static_cast<int>(connections_.size()));
        watch(ref, EPOLLIN | EPOLLRDHUP);
    }
}

void HttpListener::onReadable(Connection& c) {
    char buffer[kReadChunk];
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        closeConnection(c.id);  // the client went away (or the drained one finished)
        return;
    }
    if (c.state == Connection::State::Draining) return;  // discarded: we answered and are closing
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
    const uint64_t id = c.id;
    c.processing = true;
    do {
        c.reprocess = false;
        processOne(c);
        if (connections_.find(id) == connections_.end()) return;  // closed meanwhile
    } while (c.reprocess && c.state == Connection::State::Reading);
    c.processing = false;
}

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

void HttpListener::processOne(Connection& c) {
    HttpParseResult result = parser_.parse(c.in, c.scanFrom);
    if (result.kind == HttpParseResult::Kind::Incomplete) {
        if (result.consumed > 0) {
            c.in.erase(0, result.consumed);
            c.scanFrom = 0;
        }
        return;
    }
    if (result.kind == HttpParseResult::Kind::Error) {
        result.request.peer = result.request.client = c.peer;
        result.request.metricsListener = c.metrics;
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
        jobs_.push_back({c.id, std::move(result.request), result.keepAlive});
    }
    jobsReady_.notify_one();
}

void HttpListener::refuse(Connection& c, HttpRequest request, int status, const std::string& message) {
    HttpResponse response;
    response.status = status;
    if (callbacks_.refuse) callbacks_.refuse(response, status, message);
    response.status = status;
    if (callbacks_.log) callbacks_.log(request, response, std::nullopt);
    queueAnswer(c, request, response, false);
}

void HttpListener::queueAnswer(Connection& c, const HttpRequest& request, HttpResponse& response,
                               bool keepAlive) {
    if (stopping_) keepAlive = false;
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

void HttpListener::onWritable(Connection& c) {
    while (c.outPos < c.out.size()) {
        ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            watch(c, EPOLLOUT);
            return;
        }
        if (n <= 0) {
            closeConnection(c.id);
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
        if (stopping_) {
            closeConnection(c.id);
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

void HttpListener::waitForRequest(Connection& c) {
    c.state = Connection::State::Reading;
    c.requestStarted = !c.in.empty();
    c.deadline =
        SteadyClock::now() + (c.requestStarted ? options_.requestTimeout : options_.keepAliveTimeout);
    watch(c, EPOLLIN | EPOLLRDHUP);
    if (!c.in.empty()) processBuffer(c);  // a pipelined request already here
}

void HttpListener::closeConnection(uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = *it->second;
    if (c.watched) epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    if (c.capped) {
        auto count = perAddress_.find(c.peer);
        if (count != perAddress_.end() && --count->second <= 0) perAddress_.erase(count);
    }
    connections_.erase(it);
    open_.store(static_cast<int>(connections_.size()));
}

void HttpListener::takeFinished() {
    std::vector<Finished> done;
    {
        std::lock_guard lock(finishedMutex_);
        done.swap(finished_);
    }
    for (Finished& f : done) {
        auto it = connections_.find(f.id);
        if (it == connections_.end()) continue;
        queueAnswer(*it->second, f.request, f.response, f.keepAlive);
    }
}

void HttpListener::checkDeadlines() {
    auto now = SteadyClock::now();
    // Deadlines are seconds long; looking ten times a second is exact enough and keeps a busy loop
    // with many connections from walking all of them after every event.
    if (now - lastDeadlineCheck_ < std::chrono::milliseconds(100)) return;
    lastDeadlineCheck_ = now;
    if (acceptPaused_ && now >= acceptPausedUntil_ && !stopping_) {
        acceptPaused_ = false;
        for (size_t i = 0; i < listeners_.size(); ++i) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = 1 + i;
            epoll_ctl(epoll_, EPOLL_CTL_ADD, listeners_[i].fd, &event);
        }
    }
    std::vector<uint64_t> expired;
    for (auto& [id, c] : connections_) {
        if (c->state != Connection::State::Handling && now >= c->deadline) expired.push_back(id);
    }
    for (uint64_t id : expired) {
        Connection& c = *connections_.at(id);
        if (c.state == Connection::State::Reading && c.requestStarted && !c.in.empty()) {
            // Part of a request came, and the rest did not in time.
            HttpRequest request;
            request.peer = request.client = c.peer;
            c.in.clear();
            refuse(c, std::move(request), 408, "request took too long");
        } else {
            closeConnection(id);  // idle, or not taking its answer, or done draining
        }
    }
}

void HttpListener::workerLoop() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(jobsMutex_);
            jobsReady_.wait(lock, [this] { return workersStop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HttpResponse response;
        double millis = 0;
        runHandler(job.request, response, millis);
        if (callbacks_.log) callbacks_.log(job.request, response, millis);  // here, not on the loop's thread
        {
            std::lock_guard lock(finishedMutex_);
            finished_.push_back({job.id, std::move(job.request), std::move(response), job.keepAlive, millis});
        }
        wake();
    }
}

}  // namespace server
