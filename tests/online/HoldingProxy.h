#pragma once
// A loopback HTTP proxy in front of a real server (cpp-httplib in the test process), so a test can
// choose the moment an answer reaches the game: every GET is passed on to the server as it comes
// and its answer passed back, except for requests whose target holds a pattern the test holds;
// those are passed on only when the test releases that pattern. The server's answers are its own.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

class HoldingProxy {
public:
    explicit HoldingProxy(int upstreamPort) : upstreamPort_(upstreamPort) {
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::unique_lock lock(mutex_);
                released_.wait(lock, [&] { return stopping_ || !heldFor(req.target); });
            }
            httplib::Client upstream("127.0.0.1", upstreamPort_);
            upstream.set_read_timeout(30, 0);
            auto answer = upstream.Get(req.target);
            if (!answer) {
                res.status = 502;
                return;
            }
            res.status = answer->status;
            res.set_content(answer->body, answer->get_header_value("Content-Type"));
            std::lock_guard lock(mutex_);
            answered_.insert(req.target);
            answeredChanged_.notify_all();
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HoldingProxy() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    HoldingProxy(const HoldingProxy&) = delete;
    HoldingProxy& operator=(const HoldingProxy&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // Requests whose target contains `pattern` wait from now on.
    void hold(const std::string& pattern) {
        std::lock_guard lock(mutex_);
        held_.insert(pattern);
    }
    // They go on to the server now; answers `true` once one of them has been answered back (at
    // most `seconds` later).
    bool release(const std::string& pattern, int seconds = 20) {
        std::unique_lock lock(mutex_);
        held_.erase(pattern);
        released_.notify_all();
        return answeredChanged_.wait_for(lock, std::chrono::seconds(seconds), [&] {
            for (const auto& t : answered_)
                if (t.find(pattern) != std::string::npos) return true;
            return false;
        });
    }

private:
    bool heldFor(const std::string& target) const {
        for (const auto& p : held_)
            if (target.find(p) != std::string::npos) return true;
        return false;
    }

    int upstreamPort_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_, answeredChanged_;
    std::set<std::string> held_, answered_;
    bool stopping_ = false;
};
