// The listener with several event loops: what one loop did for all connections must hold however the
// connections are spread over the loops.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "server/HttpListener.h"

namespace {

using servertest::RawConnection;

// A listener on 127.0.0.1 with three loops; /slow waits in its handler until release() is called.
class ThreeLoops {
public:
    explicit ThreeLoops(int maxConnectionsPerAddress = 32) {
        server::HttpListener::Options options;
        options.workers = 4;
        options.eventLoops = 3;
        options.maxConnectionsPerAddress = maxConnectionsPerAddress;
        server::HttpListener::Callbacks callbacks;
        callbacks.handle = [this](server::HttpRequest& req, server::HttpResponse& res) {
            if (req.path == "/slow") {
                std::unique_lock lock(mutex_);
                ++waiting_;
                changed_.notify_all();
                changed_.wait(lock, [&] { return released_; });
            }
            res.setContent("answer to " + req.path, "text/plain");
        };
        callbacks.refuse = [](server::HttpResponse& res, int status, const std::string& message) {
            res.status = status;
            res.setContent(message, "text/plain");
        };
        // Asked on the loop for every request it has read whole, just before the request is queued for
        // a worker: so it also tells when a slow request has reached the listener.
        callbacks.quick = [this](const server::HttpRequest& req) {
            if (req.path == "/slow") {
                std::lock_guard lock(mutex_);
                ++readSlow_;
                changed_.notify_all();
            }
            return req.path == "/quick";
        };
        listener_ = std::make_unique<server::HttpListener>(options, callbacks);
        port_ = listener_->listen("127.0.0.1", 0);
        thread_ = std::thread([this] { listener_->run(); });
    }
    ~ThreeLoops() {
        release();
        listener_->stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    void waitForSlow(int count) {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(5), [&] { return waiting_ >= count; }));
    }
    // Until the loops have read `count` slow requests (queued for a worker or in its handler).
    void waitForSlowRead(int count) {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(5), [&] { return readSlow_ >= count; }));
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    void stopAndJoin() {
        listener_->stop();
        thread_.join();
    }

private:
    std::unique_ptr<server::HttpListener> listener_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    int readSlow_ = 0;
    bool released_ = false;
};

std::string get(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
}

TEST(HttpListenerTest, ConnectionsOnEveryLoopAreAnsweredInOrderAndCountAgainstOneCap) {
    ThreeLoops server(6);
    // Six connections from one address land on all three loops; each asks twice on a worker and once
    // on its loop, pipelined, and hears the three answers in order.
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 6; ++i) {
        open.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(open.back()->send(get("/a" + std::to_string(i)) + get("/quick") + get("/b")));
    }
    for (auto& c : open) {
        for (const char* path : {"/a", "/quick", "/b"}) {
            auto answer = c->read();
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 200);
            EXPECT_EQ(answer->body.rfind(std::string("answer to ") + path, 0), 0u) << answer->body;
        }
    }
    // The cap is the address's, not a loop's: a seventh is refused whichever loop takes it.
    RawConnection seventh(server.port());
    auto refused = seventh.read();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->body, "too many connections");
    // One closed frees its place.
    open.pop_back();
    bool admitted = false;
    for (int attempt = 0; attempt < 50 && !admitted; ++attempt) {
        RawConnection again(server.port());
        again.send(get("/again"));
        auto answer = again.read();
        admitted = answer && answer->status == 200;
        if (!admitted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(admitted);
}

TEST(HttpListenerTest, StoppingAnswersTheRequestsInFlightOnEveryLoopAndDropsIdleOnes) {
    ThreeLoops server;
    std::vector<std::unique_ptr<RawConnection>> busy;
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 6; ++i) {
        busy.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(busy.back()->send(get("/slow")));
        idle.push_back(std::make_unique<RawConnection>(server.port()));
    }
    server.waitForSlow(4);  // the workers are all busy with a slow request; two more wait for one
    // Only a request the listener has read is in flight; one still in the socket when the stop comes
    // belongs to a connection the stop may drop.
    server.waitForSlowRead(6);
    std::thread stopper([&] { server.stopAndJoin(); });
    for (auto& c : idle) EXPECT_TRUE(c->closedWithin(std::chrono::seconds(5)));
    server.release();
    for (auto& c : busy) {
        auto answer = c->read();
        if (!answer) {  // not ASSERT: the stopper must still be joined
            ADD_FAILURE() << "a request in flight got no answer";
            continue;
        }
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->header("Connection"), "close");
    }
    stopper.join();
}

}  // namespace
