#pragma once
// A real HTTP server on loopback for the online tests (cpp-httplib in the test process). Each path
// answers what the test set for it (404 otherwise), possibly held back until the test releases it;
// every request target is recorded exactly as it arrived.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class OnlineTestServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::multimap<std::string, std::string> headers;
        bool held = false;  // answer only after release()
    };

    OnlineTestServer() {
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            targets_.push_back(req.target);
            auto it = answers_.find(req.path);
            if (it == answers_.end()) {
                res.status = 404;
                res.set_content("{\"error\":\"no such path\"}", "application/json");
                return;
            }
            Answer answer = it->second;
            if (answer.held) released_.wait(lock, [this] { return open_; });
            res.status = answer.status;
            for (const auto& [name, value] : answer.headers) res.set_header(name, value);
            res.set_content(answer.body, answer.contentType);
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

    void answer(const std::string& path, Answer a) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(a);
    }
    void answer(const std::string& path, int status, std::string body) {
        answer(path, Answer{.status = status, .body = std::move(body)});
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
    // The targets whose path is `path`.
    std::vector<std::string> targets(const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& t : targets())
            if (t.substr(0, t.find('?')) == path) out.push_back(t);
        return out;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    std::map<std::string, Answer> answers_;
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
