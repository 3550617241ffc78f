#pragma once
// The developer's server as the game sees it: notices, save upload and restore, the ad-kind record,
// the other-apps redirect and a time source, all GET requests whose query starts with appid, osname and
// version. Runs the HTTP library's worker pool; the stores it is given must be thread-safe.
//
// To run one inside a test: build a Config (databasePath unused here), open SqliteDatabase with the two
// stores, construct HogletServer, call bind("127.0.0.1", 0) for an ephemeral port, run() on a thread,
// and stop() then join at the end. A manual clock may be passed to control expiry and the Date header.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/CodeHasher.h"
#include "server/Config.h"
#include "server/FailureThrottle.h"
#include "server/NoticeStore.h"
#include "server/QueryString.h"
#include "server/TransferStore.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace server {

class HogletServer {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    HogletServer(Config config, TransferStore& transfers, NoticeStore& notices, const std::string& secret,
                 Clock clock = {});
    ~HogletServer();
    HogletServer(const HogletServer&) = delete;
    HogletServer& operator=(const HogletServer&) = delete;

    // Binds the listening socket; port 0 picks a free one. Returns the port; throws std::runtime_error.
    int bind(const std::string& host, int port);
    // Serves until stop(): stops accepting, lets the requests in flight finish, then returns. False when
    // serving could not start.
    bool run();
    // Safe from any thread, also before run() has started accepting.
    void stop();

    // The texts of an upload answer for a code lifetime ("Enter this code ... within 30 days.").
    static std::string lifetimeText(int64_t seconds);

  private:
    void installRoutes();
    std::optional<QueryString> appQuery(const httplib::Request& req, httplib::Response& res);
    std::optional<std::string> required(const QueryString& query, const char* key, httplib::Response& res);
    void handleNotices(const httplib::Request& req, httplib::Response& res);
    void handleUpload(const httplib::Request& req, httplib::Response& res);
    void handleRestore(const httplib::Request& req, httplib::Response& res);
    void handleAdType(const httplib::Request& req, httplib::Response& res);
    void handleRedirect(const httplib::Request& req, httplib::Response& res);
    void handleOtherApps(const httplib::Request& req, httplib::Response& res);
    void handleTime(const httplib::Request& req, httplib::Response& res);
    void purgeIfDue(int64_t now);
    int64_t nowSeconds() const;

    Config config_;
    TransferStore& transfers_;
    NoticeStore& notices_;
    CodeHasher hasher_;
    Clock clock_;
    FailureThrottle throttle_;
    std::string otherAppsPage_;
    std::atomic<int64_t> nextPurge_{0};
    std::atomic<bool> stopRequested_{false};
    std::unique_ptr<httplib::Server> http_;
};

}  // namespace server
