#pragma once
// A real HTTP server on loopback for the online tests (cpp-httplib in the test process): routes by
// path, records every request target exactly as it arrived, and can hold an answer back until the
// test releases it.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class OnlineTestServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    OnlineTestServer() {
        server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(mutex_);
            targets_.push_back(req.target);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~OnlineTestServer() {
        release();
        server_.stop();
        thread_.join();
    }

    // Routes (register before the game sends; cpp-httplib reads them per request).
    void on(const std::string& path, Handler handler) { server_.Get(path, std::move(handler)); }
    void json(const std::string& path, std::string body, int status = 200) {
        on(path, [body, status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    // Answers only once the test calls release() (or the server stops).
    void held(const std::string& path, std::string body) {
        on(path, [this, body](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return open_; });
            res.set_content(body, "application/json");
        });
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        released_.notify_all();
    }

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::vector<std::string> targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    std::vector<std::string> targets_;
};

// A loopback port with nothing listening on it (bound for a moment, then closed).
inline int unusedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}
