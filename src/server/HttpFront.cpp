#include "server/HttpFront.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "server/RequestTarget.h"
#include "server/ServerLog.h"

namespace server {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr size_t kMaxHeaderCount = 100;
// "GET " and " HTTP/1.1\r\n" around the address.
constexpr size_t kRequestLineOverhead = 32;
constexpr size_t kMaxMethodBytes = 32;
// After a 408 the client may still be sending; it is read (and dropped) this long, then cut.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr auto kDeadlineCheck = std::chrono::milliseconds(100);
// Connections over an address's cap are told so at their first request; a few at a time per address,
// each for at most a second, and any more are closed at once.
constexpr int kRefusedPerAddress = 8;
constexpr unsigned kRefusedTimeoutSeconds = 1;

std::string peerText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "-";
    if (address == nullptr) return text;
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);  // a v4 client on a dual-stack socket
        } else {
            inet_ntop(AF_INET6, &v6, text, sizeof text);
        }
    }
    return text;
}

// The answer written by hand: only the 408 to a request that never arrived whole, which the library
// has no way to send.
std::string serialize(const HttpResponse& response) {
    std::string out =
        "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        if (headerNameEquals(name, "Content-Length") || headerNameEquals(name, "Connection")) continue;
        out.append(name).append(": ").append(value).append("\r\n");
    }
    out.append("Content-Length: ").append(std::to_string(response.body.size())).append("\r\n");
    out.append("Connection: close\r\n\r\n").append(response.body);
    return out;
}

// The library's decision for the connection it is accepting on this thread, taken by its accept
// policy and picked up by the connection-started notice that follows on the same thread.
struct AcceptDecision {
    HttpFront* front = nullptr;
    bool pending = false;
    bool capped = false;
    bool refused = false;
    std::string peer;
    std::string key;
};
thread_local AcceptDecision acceptDecision;
// The status of the library's own refusal, from its log line, for the access line that follows.
thread_local int libraryRefusal = 0;

}  // namespace

struct HttpFront::Connection {
    enum class State { Waiting, Busy, Expired };
    HttpFront* front = nullptr;
    MHD_Connection* mhd = nullptr;
    int fd = -1;
    std::string peer;
    std::string key;
    bool metrics = false;
    bool capped = false;
    bool refused = false;  // over its address's cap: the first request hears 429
    int requests = 0;      // requests whose head the library has read
    std::mutex mutex;      // the state, against the deadline watcher
    State state = State::Waiting;
    SteadyClock::time_point deadline;
    SteadyClock::time_point lingerUntil;
    bool cut = false;
};

struct HttpFront::Request {
    Connection* connection = nullptr;
    int phase = 0;  // 0 head arrived, 1 checked, 2 with a worker, 3 answered
    bool counted = false;
    bool answered = false;
    HttpRequest request;
    HttpResponse response;
    double millis = 0;
};

struct HttpFrontGlue {
    static MHD_Result acceptPolicy(void* cls, const sockaddr* address, socklen_t) {
        auto* listener = static_cast<HttpFront::Listener*>(cls);
        HttpFront& front = *listener->front;
        AcceptDecision& d = acceptDecision;
        // A decision nobody picked up: the library dropped that connection before it started.
        if (d.pending && d.capped && d.front != nullptr) d.front->releaseAddress(d.key, d.refused);
        d = AcceptDecision{};
        d.front = &front;
        d.peer = peerText(address);
        d.key = front.callbacks_.addressKey ? front.callbacks_.addressKey(d.peer) : d.peer;
        d.capped = !(front.callbacks_.uncapped && front.callbacks_.uncapped(d.peer));
        if (d.capped) {
            std::lock_guard lock(front.perAddressMutex_);
            int& count = front.perAddress_[d.key];
            if (count < front.maxPerAddress_.load()) {
                ++count;
            } else {
                if (count == 0) front.perAddress_.erase(d.key);
                int& refused = front.refusedPerAddress_[d.key];
                if (refused >= kRefusedPerAddress) {
                    d = AcceptDecision{};
                    return MHD_NO;  // closed at once
                }
                ++refused;
                d.refused = true;
            }
        }
        d.pending = true;
        return MHD_YES;
    }

    static void connectionChanged(void* cls, MHD_Connection* mhd, void** socketContext,
                                  MHD_ConnectionNotificationCode what) {
        auto* listener = static_cast<HttpFront::Listener*>(cls);
        HttpFront& front = *listener->front;
        if (what == MHD_CONNECTION_NOTIFY_STARTED) {
            auto c = std::make_unique<HttpFront::Connection>();
            c->front = &front;
            c->mhd = mhd;
            c->metrics = listener->metrics;
            const MHD_ConnectionInfo* fd = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CONNECTION_FD);
            c->fd = fd ? fd->connect_fd : -1;
            AcceptDecision& d = acceptDecision;
            if (d.pending && d.front == &front) {
                c->peer = d.peer;
                c->key = d.key;
                c->capped = d.capped;
                c->refused = d.refused;
                d.pending = false;
            } else {
                const MHD_ConnectionInfo* address =
                    MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
                c->peer = peerText(address ? address->client_addr : nullptr);
            }
            c->deadline = SteadyClock::now() + front.options_.requestTimeout;
            if (c->refused) {
                MHD_set_connection_option(mhd, MHD_CONNECTION_OPTION_TIMEOUT, kRefusedTimeoutSeconds);
            }
            front.open_.fetch_add(1);
            {
                std::lock_guard lock(front.connectionsMutex_);
                front.connections_.insert(c.get());
            }
            *socketContext = c.release();
            return;
        }
        auto* c = static_cast<HttpFront::Connection*>(*socketContext);
        if (c == nullptr) return;
        {
            std::lock_guard lock(front.connectionsMutex_);
            front.connections_.erase(c);
        }
        // The library refused this connection's next request before its address was read (a request
        // line too long or not a request line at all).
        if (libraryRefusal != 0) {
            front.logLibraryRefusal(*c, nullptr, libraryRefusal);
            libraryRefusal = 0;
        }
        if (c->capped || c->refused) front.releaseAddress(c->key, c->refused);
        front.open_.fetch_sub(1);
        delete c;
        *socketContext = nullptr;
    }

    static void* requestStarted(void* cls, const char* uri, MHD_Connection* mhd) {
        auto* listener = static_cast<HttpFront::Listener*>(cls);
        const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        auto* r = new HttpFront::Request;
        r->connection = info ? static_cast<HttpFront::Connection*>(info->socket_context) : nullptr;
        r->request.target = uri ? uri : "";
        r->request.metricsListener = listener->metrics;
        if (r->connection != nullptr) {
            r->request.peer = r->request.client = r->connection->peer;
            ++r->connection->requests;
        }
        libraryRefusal = 0;
        return r;
    }

    static MHD_Result access(void* cls, MHD_Connection* mhd, const char*, const char* method,
                             const char* version, const char*, size_t* uploadSize, void** requestContext) {
        HttpFront& front = *static_cast<HttpFront::Listener*>(cls)->front;
        auto* r = static_cast<HttpFront::Request*>(*requestContext);
        if (r == nullptr || r->connection == nullptr) return MHD_NO;
        HttpFront::Connection& c = *r->connection;
        switch (r->phase) {
            case 0: {
                {
                    std::lock_guard lock(c.mutex);
                    if (c.state == HttpFront::Connection::State::Expired) return MHD_NO;  // a 408 went
                    c.state = HttpFront::Connection::State::Busy;
                }
                r->phase = 1;
                if (!front.check(*r, mhd, method, version))
                    return static_cast<MHD_Result>(front.queueAnswer(*r, mhd));
                return MHD_YES;
            }
            case 1: {
                if (*uploadSize != 0) {  // a body is refused when announced; nothing else comes here
                    *uploadSize = 0;
                    return MHD_YES;
                }
                if (front.stopping_.load()) return MHD_NO;  // arrived as the server stopped: dropped
                r->counted = true;
                front.inFlight_.fetch_add(1);
                if (front.callbacks_.quick && front.callbacks_.quick(r->request)) {
                    front.runHandler(*r);
                    return static_cast<MHD_Result>(front.queueAnswer(*r, mhd));
                }
                r->phase = 2;
                MHD_suspend_connection(mhd);
                {
                    std::lock_guard lock(front.jobsMutex_);
                    front.jobs_.push_back({r});
                }
                front.jobsReady_.notify_one();
                return MHD_YES;
            }
            case 2:
                return static_cast<MHD_Result>(front.queueAnswer(*r, mhd));
            default:
                return MHD_NO;
        }
    }

    static void requestCompleted(void*, MHD_Connection*, void** requestContext,
                                 MHD_RequestTerminationCode reason) {
        auto* r = static_cast<HttpFront::Request*>(*requestContext);
        if (r == nullptr) return;
        *requestContext = nullptr;
        HttpFront::Connection* c = r->connection;
        if (c != nullptr) {
            HttpFront& front = *c->front;
            if (!r->answered && reason == MHD_REQUEST_TERMINATED_WITH_ERROR && libraryRefusal != 0) {
                front.logLibraryRefusal(*c, r, libraryRefusal);
                libraryRefusal = 0;
            }
            {
                std::lock_guard lock(c->mutex);
                if (c->state == HttpFront::Connection::State::Busy) {
                    c->state = HttpFront::Connection::State::Waiting;
                    c->deadline = SteadyClock::now() + front.options_.requestTimeout;
                }
            }
            // Only a stop waits for the last request in flight; waking anyone else for it on every
            // request would cost a thread switch each.
            if (r->counted && front.inFlight_.fetch_sub(1) == 1 && front.stopping_.load()) {
                std::lock_guard lock(front.stopMutex_);
                front.stopChanged_.notify_all();
            }
        }
        delete r;
    }

    static void libraryLog(void* cls, const char* format, va_list arguments) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        std::string_view line(text);
        // The library's refusals of malformed or oversized requests: the access line says what was
        // answered; the rest is the client's fault and not worth a line of its own.
        static constexpr std::string_view kRefusal = "HTTP response code is ";
        if (auto at = line.find(kRefusal); at != std::string_view::npos) {
            libraryRefusal = std::atoi(text + at + kRefusal.size());
            return;
        }
        for (std::string_view clientFault : {"Received HTTP/1.1 request without", "Failed to parse",
                                             "Error processing request", "Closing connection"}) {
            if (line.find(clientFault) != std::string_view::npos) return;
        }
        (void)cls;
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
        ServerLog::warning(std::string("http: ") + std::string(line));
    }
};

HttpFront::HttpFront(Options options, Callbacks callbacks)
    : options_(options), callbacks_(std::move(callbacks)), maxPerAddress_(options.maxConnectionsPerAddress) {}

HttpFront::~HttpFront() {
    stop();
    for (auto& l : listeners_) {
        if (l->daemon != nullptr) MHD_stop_daemon(l->daemon);
        if (l->fd >= 0) ::close(l->fd);
    }
    {
        std::lock_guard lock(jobsMutex_);
        workersStop_ = true;
    }
    jobsReady_.notify_all();
    for (auto& worker : workers_) worker.join();
    watcherStop_.store(true);
    stopChanged_.notify_all();
    if (deadlineThread_.joinable()) deadlineThread_.join();
}

int HttpFront::listen(const std::string& host, int port, bool metrics) {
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
    auto listener = std::make_unique<Listener>();
    listener->front = this;
    listener->fd = fd;
    listener->metrics = metrics;
    listeners_.push_back(std::move(listener));
    return boundPort;
}

bool HttpFront::run() {
    if (stopRequested_.load()) return true;
    // Leave room under the descriptor limit for the database and the log.
    unsigned connectionLimit = 1024;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur > 128) {
        connectionLimit = static_cast<unsigned>(limit.rlim_cur) - 64;
    }
    // The library's memory for one connection, which holds the request head: room for an address
    // and headers at max_request_bytes each, so those limits are ours (a JSON answer, the access
    // line); the library refuses only heads beyond that with pages of its own. Not more: the library
    // clears this memory for every request.
    const size_t memoryLimit = std::max<size_t>(16 * 1024, 2 * options_.maxRequestBytes + 4 * 1024);
    const auto idleSeconds = static_cast<unsigned>(
        std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(
                                 std::min(options_.keepAliveTimeout, options_.requestTimeout))
                                 .count()));
    for (auto& l : listeners_) {
        unsigned loops = l->metrics ? 1 : static_cast<unsigned>(std::max(1, options_.eventLoops));
        // poll(), not epoll: when the library stops listening it takes the socket out of each
        // epoll set from the stopping thread while the loops may do the same from their own, and
        // a loop that loses that race aborts the process ("Failed to remove listen FD from epoll
        // set", seen in a test when connections closed as the server stopped). With poll() a loop
        // only stops watching the socket. poll() walks every connection of its loop on each wake,
        // which is cheap at the few hundred connections a loop holds here.
        unsigned flags =
            MHD_USE_POLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC | MHD_USE_ERROR_LOG;
        Listener* cls = l.get();
        l->daemon = MHD_start_daemon(
            flags, 0, &HttpFrontGlue::acceptPolicy, cls, &HttpFrontGlue::access, cls,
            MHD_OPTION_EXTERNAL_LOGGER, &HttpFrontGlue::libraryLog, cls, MHD_OPTION_LISTEN_SOCKET, l->fd,
            MHD_OPTION_THREAD_POOL_SIZE, loops > 1 ? loops : 0u, MHD_OPTION_CONNECTION_LIMIT,
            l->metrics ? 64u : connectionLimit, MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,
            MHD_OPTION_CONNECTION_MEMORY_LIMIT, memoryLimit, MHD_OPTION_STRICT_FOR_CLIENT, 0,
            MHD_OPTION_URI_LOG_CALLBACK, &HttpFrontGlue::requestStarted, cls, MHD_OPTION_NOTIFY_COMPLETED,
            &HttpFrontGlue::requestCompleted, cls, MHD_OPTION_NOTIFY_CONNECTION,
            &HttpFrontGlue::connectionChanged, cls, MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u,
            MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1, MHD_OPTION_END);
        if (l->daemon == nullptr) {
            ServerLog::error("cannot start the HTTP library on a listening socket");
            stop();
            break;
        }
    }
    bool started =
        std::all_of(listeners_.begin(), listeners_.end(), [](auto& l) { return l->daemon != nullptr; });
    if (started) {
        int workers = std::max(1, options_.workers);
        for (int i = 0; i < workers; ++i) {
            workers_.emplace_back([this] {
                pthread_setname_np(pthread_self(), "http-worker");
                workerLoop();
            });
        }
        deadlineThread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "http-deadline");
            watchDeadlines();
        });
    }

    {
        std::unique_lock lock(stopMutex_);
        stopChanged_.wait(lock, [this] { return stopRequested_.load(); });
    }
    // Stop accepting; requests still arriving are dropped; those taken are answered (each with
    // "Connection: close"), for at most one request time-out; then every connection goes.
    stopping_.store(true);
    for (auto& l : listeners_) {
        if (l->daemon == nullptr) continue;
        // The library's loops may still be waiting on the socket after this, so it is not closed
        // before the library stops; shutting it down already refuses new connections.
        MHD_socket fd = MHD_quiesce_daemon(l->daemon);
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RD);
            l->fd = fd;
        }
    }
    {
        std::unique_lock lock(stopMutex_);
        stopChanged_.wait_for(lock, options_.requestTimeout, [this] { return inFlight_.load() == 0; });
    }
    {
        std::lock_guard lock(jobsMutex_);
        workersStop_ = true;
    }
    jobsReady_.notify_all();
    for (auto& worker : workers_) worker.join();  // each finishes its request first
    workers_.clear();
    {
        // Answers handed back by the last workers go out before the library closes everything.
        std::unique_lock lock(stopMutex_);
        stopChanged_.wait_for(lock, std::chrono::seconds(2), [this] { return inFlight_.load() == 0; });
    }
    for (auto& l : listeners_) {
        if (l->daemon != nullptr) MHD_stop_daemon(l->daemon);
        l->daemon = nullptr;
        if (l->fd >= 0) ::close(l->fd);
        l->fd = -1;
    }
    watcherStop_.store(true);
    stopChanged_.notify_all();
    if (deadlineThread_.joinable()) deadlineThread_.join();
    return started;
}

void HttpFront::stop() {
    std::lock_guard lock(stopMutex_);
    stopRequested_.store(true);
    stopChanged_.notify_all();
}

bool HttpFront::check(Request& r, MHD_Connection* mhd, const char* method, const char* version) {
    HttpRequest& req = r.request;
    std::string rawTarget = req.target;
    req.minorVersion = version != nullptr && std::strcmp(version, "HTTP/1.0") == 0 ? 0 : 1;
    std::string_view methodText = method ? method : "";
    // A method or address beyond its limit: 414, and neither goes to the log (they are the client's
    // bytes, not a request we know).
    if (methodText.size() > kMaxMethodBytes ||
        methodText.size() + rawTarget.size() > options_.maxRequestBytes + kRequestLineOverhead ||
        rawTarget.size() > options_.maxRequestBytes) {
        req.target.clear();
        refuse(r, 414, "request address too long");
        return false;
    }
    if (!isHttpToken(methodText)) {
        req.target.clear();
        refuse(r, 400, "bad request");
        return false;
    }
    if (r.connection->refused) {
        req.target.clear();
        refuse(r, 429, "too many connections");
        return false;
    }
    req.method = std::string(methodText);
    auto target = RequestTarget::parse(rawTarget);
    if (!target) {
        req.target.clear();
        refuse(r, 400, "bad request");
        return false;
    }
    req.target = target->query.empty() ? target->path : target->path + "?" + target->query;
    req.query = target->query;
    std::string path = target->path;
    path.resize(MHD_http_unescape(path.data()));
    req.path = std::move(path);
    req.malformedQuery = !wholeEscapes(req.query);

    struct Scan {
        HttpRequest* request;
        size_t bytes = 0;
        int hosts = 0;
        bool badName = false;
        bool badLength = false;
        bool body = false;
    } scan{&req};
    MHD_get_connection_values_n(
        mhd, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value, size_t valueSize) {
            auto& s = *static_cast<Scan*>(cls);
            std::string_view name(key, keySize), text(value ? value : "", value ? valueSize : 0);
            s.bytes += name.size() + text.size() + 4;
            if (!isHttpToken(name)) s.badName = true;
            if (headerNameEquals(name, "Host")) ++s.hosts;
            if (headerNameEquals(name, "Transfer-Encoding")) s.body = true;
            if (headerNameEquals(name, "Content-Length")) {
                auto length = contentLength(text);
                if (!length) s.badLength = true;
                if (length && *length > 0) s.body = true;
            }
            s.request->headers.emplace_back(std::string(name), std::string(text));
            return MHD_YES;
        },
        &scan);
    if (scan.bytes > options_.maxRequestBytes || req.headers.size() > kMaxHeaderCount) {
        refuse(r, 431, "request headers too large");
        return false;
    }
    // One Host: a request naming two hosts is one a proxy and this server might read differently.
    if (scan.badName || scan.badLength || scan.hosts > 1 || (req.minorVersion == 1 && scan.hosts == 0)) {
        refuse(r, 400, "bad request");
        return false;
    }
    // No endpoint takes a body; one that is announced is refused, not read, and the connection closes
    // so nothing inside it is taken for a request.
    if (scan.body) {
        refuse(r, 413, "request body not accepted");
        return false;
    }
    MHD_get_connection_values_n(
        mhd, MHD_GET_ARGUMENT_KIND,
        [](void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value, size_t valueSize) {
            auto& arguments = *static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
            if (keySize == 0 && value == nullptr) return MHD_YES;  // "&&"
            arguments.emplace_back(std::string(key, keySize), value ? std::string(value, valueSize) : "");
            return MHD_YES;
        },
        &req.arguments);
    return true;
}

void HttpFront::refuse(Request& r, int status, const std::string& message) {
    HttpResponse response;
    response.status = status;
    if (callbacks_.refuse) callbacks_.refuse(r.request, response, status, message);
    response.status = status;
    response.close = true;
    r.response = std::move(response);
    r.phase = 3;
    // Refused before a handler saw it: the method and path are in the log only when they were read.
    if (callbacks_.log) callbacks_.log(r.request, r.response, std::nullopt);
}

void HttpFront::runHandler(Request& r) {
    auto start = SteadyClock::now();
    try {
        callbacks_.handle(r.request, r.response);
    } catch (...) {
        r.response = HttpResponse{};
        if (callbacks_.refuse) callbacks_.refuse(r.request, r.response, 500, "internal error");
        r.response.status = 500;
    }
    r.millis = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    if (callbacks_.log) callbacks_.log(r.request, r.response, r.millis);
}

int HttpFront::queueAnswer(Request& r, MHD_Connection* mhd) {
    const HttpResponse& res = r.response;
    MHD_Response* response = MHD_create_response_from_buffer(
        res.body.size(), const_cast<char*>(res.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    for (const auto& [name, value] : res.headers) {
        if (headerNameEquals(name, "Content-Length") || headerNameEquals(name, "Connection")) continue;
        MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    if (res.close || stopping_.load() || closeAfterAnswer_.load()) {
        // Not a "Connection: close" header of our own: with one, the library adds a Date of its own
        // beside ours. This asks it to close, and to say so, itself.
        MHD_set_response_options(response, MHD_RF_HTTP_VERSION_1_0_ONLY, MHD_RO_END);
    }
    MHD_Result queued = MHD_queue_response(mhd, static_cast<unsigned>(res.status), response);
    MHD_destroy_response(response);
    r.answered = true;
    r.phase = 3;
    return queued;
}

void HttpFront::workerLoop() {
    while (true) {
        Job job{};
        {
            std::unique_lock lock(jobsMutex_);
            jobsReady_.wait(lock, [this] { return workersStop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = jobs_.front();
            jobs_.pop_front();
        }
        runHandler(*job.request);
        MHD_resume_connection(job.request->connection->mhd);
    }
}

void HttpFront::watchDeadlines() {
    while (!watcherStop_.load()) {
        {
            std::unique_lock lock(stopMutex_);
            stopChanged_.wait_for(lock, kDeadlineCheck, [this] { return watcherStop_.load(); });
        }
        auto now = SteadyClock::now();
        std::lock_guard lock(connectionsMutex_);
        for (Connection* c : connections_) {
            std::lock_guard connectionLock(c->mutex);
            if (c->state == Connection::State::Waiting && !c->refused && now >= c->deadline) {
                expire(*c);
            } else if (c->state == Connection::State::Expired && !c->cut && now >= c->lingerUntil) {
                // Still sending after the 408: the next read ends the connection.
                ::shutdown(c->fd, SHUT_RDWR);
                c->cut = true;
            }
        }
    }
}

void HttpFront::expire(Connection& c) {
    // Part of a request came, and the rest did not in time (a connection that sent nothing at all is
    // closed by the library's idle time-out before this). The library has no request to answer, so
    // the 408 is written here; the library is only reading this connection now.
    HttpRequest request;
    request.peer = request.client = c.peer;
    request.metricsListener = c.metrics;
    HttpResponse response;
    response.status = 408;
    if (callbacks_.refuse) callbacks_.refuse(request, response, 408, "request took too long");
    response.status = 408;
    std::string text = serialize(response);
    [[maybe_unused]] ssize_t sent = ::send(c.fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(c.fd, SHUT_WR);
    c.state = Connection::State::Expired;
    c.lingerUntil = SteadyClock::now() + kLingerTime;
    if (callbacks_.log) callbacks_.log(request, response, std::nullopt);
}

void HttpFront::releaseAddress(const std::string& key, bool refused) {
    std::lock_guard lock(perAddressMutex_);
    auto& counts = refused ? refusedPerAddress_ : perAddress_;
    auto count = counts.find(key);
    if (count != counts.end() && --count->second <= 0) counts.erase(count);
}

void HttpFront::logLibraryRefusal(const Connection& c, const Request* r, int status) {
    HttpRequest request;
    request.peer = request.client = c.peer;
    request.metricsListener = c.metrics;
    (void)r;  // the library read its address, but not a head we checked: method and path stay unknown
    HttpResponse response;
    response.status = status;
    if (callbacks_.log) callbacks_.log(request, response, std::nullopt);
}

}  // namespace server
