#pragma once
// The developer's server as the game sees it: notices (and their pictures, for the browser game),
// save upload and restore, the ad-kind record, the other-apps redirect and a time source, all GET
// requests whose query starts with appid, osname and version, plus /healthz and /metrics for whoever
// runs it, and with a web root the browser game's files (its page also at /play, the restore link). Handlers
// run on the HTTP front's worker threads, so the stores it is given must be thread-safe.
//
// To run one inside a test: build a Config (databasePath unused here), open SqliteDatabase with the two
// stores, construct HogletServer, call bind("127.0.0.1", 0) for an ephemeral port, run() on a thread,
// and stop() then join at the end. A manual clock may be passed to control expiry and the Date header.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/AddressRange.h"
#include "server/CodeHasher.h"
#include "server/Config.h"
#include "server/FailureThrottle.h"
#include "server/HttpFront.h"
#include "server/NoticePictures.h"
#include "server/NoticeStore.h"
#include "server/QueryString.h"
#include "server/ServerMetrics.h"
#include "server/StaticFiles.h"
#include "server/ThrottleStore.h"
#include "server/TransferStore.h"

namespace server {

class HogletServer {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // The throttle's counts go to `throttle` (the database, shared by every instance on it).
    HogletServer(Config config, TransferStore& transfers, NoticeStore& notices, ThrottleStore& throttle,
                 const std::string& secret, Clock clock = {});
    // Counts the throttle in this process only (one instance, tests).
    HogletServer(Config config, TransferStore& transfers, NoticeStore& notices, const std::string& secret,
                 Clock clock = {});
    ~HogletServer();
    HogletServer(const HogletServer&) = delete;
    HogletServer& operator=(const HogletServer&) = delete;

    // Binds the listening socket; port 0 picks a free one. Returns the port; throws std::runtime_error.
    int bind(const std::string& host, int port);
    // Binds the separate address that alone serves /metrics (and /healthz). Returns the port.
    int bindMetrics(const std::string& host, int port);
    // Serves until stop(): stops accepting, lets the requests in flight finish, then returns. False when
    // serving could not start.
    bool run();
    // Safe from any thread, also before run() has started accepting.
    void stop();
    // The first step of a rolling restart: /healthz answers 503 from now on (a load balancer takes
    // this instance out), every answer closes its connection, and requests are still served until
    // stop().
    void beginDrain();
    // Takes the settings that may change while serving from `next` (limits, throttles, the ad-kind
    // record, the redirect and other-apps page, trusted proxies, CORS origins, the access log); says
    // what changed, and which changed settings wait for a restart. Throws ConfigError (nothing
    // changed) when `next` cannot be used.
    std::string reload(const Config& next);
    int64_t drainSeconds() const { return live().config.drainSeconds; }

    // The texts of an upload answer for a code lifetime ("Enter this code ... within 30 days.").
    static std::string lifetimeText(int64_t seconds);

private:
    // The settings requests read, replaced whole by a reload; requests in flight keep the version they
    // started with (every version lives as long as the server).
    struct Live {
        Config config;
        std::vector<AddressRange> trustedProxies;
        std::string otherAppsPage;
    };
    static std::unique_ptr<Live> makeLive(const Config& config);
    const Live& live() const { return *live_.load(std::memory_order_acquire); }

    HogletServer(Config config, TransferStore& transfers, NoticeStore& notices, ThrottleStore* throttle,
                 const std::string& secret, Clock clock);
    void handle(HttpRequest& req, HttpResponse& res);
    void finish(HttpResponse& res);
    void assignRequestId(HttpRequest& req, HttpResponse& res);
    void logAccess(const HttpRequest& req, const HttpResponse& res, std::optional<double> millis);
    // Why the store cannot take writes now (the disk is full), or nullopt.
    std::optional<std::string> writeProblem();
    void noteStoreFailure(std::exception_ptr failure);
    std::optional<QueryString> appQuery(const HttpRequest& req, HttpResponse& res);
    std::optional<std::string> required(const QueryString& query, const char* key, HttpResponse& res);
    void handleNotices(const HttpRequest& req, HttpResponse& res);
    void handleNoticePicture(const HttpRequest& req, HttpResponse& res);
    void handleUpload(const HttpRequest& req, HttpResponse& res);
    void handleRestore(const HttpRequest& req, HttpResponse& res);
    void handleAdType(const HttpRequest& req, HttpResponse& res);
    void handleRedirect(const HttpRequest& req, HttpResponse& res);
    void handleOtherApps(const HttpRequest& req, HttpResponse& res);
    void handleTime(const HttpRequest& req, HttpResponse& res);
    void handleHealth(const HttpRequest& req, HttpResponse& res);
    void handleMetrics(const HttpRequest& req, HttpResponse& res);
    void handleWebFile(const HttpRequest& req, HttpResponse& res);
    void purgeIfDue(int64_t now);
    int64_t nowSeconds() const;
    template <typename F>
    auto timedStore(F&& call);

    Config config_;  // as started; what a reload may not change is read from here
    std::atomic<const Live*> live_{nullptr};
    std::mutex reloadMutex_;
    std::vector<std::unique_ptr<Live>> versions_;
    std::atomic<bool> draining_{false};
    // When a write last failed for want of space (steady clock, nanoseconds; 0: not since the last
    // write that went through).
    std::atomic<int64_t> storeFullAt_{0};
    std::atomic<int> storeCallsRunning_{0};
    TransferStore& transfers_;
    NoticeStore& notices_;
    CodeHasher hasher_;
    Clock clock_;
    FailureThrottle throttle_;
    FailureThrottle uploadThrottle_;
    std::atomic<int64_t> nextPurge_{0};
    std::atomic<bool> stopRequested_{false};
    ServerMetrics metrics_;
    std::unique_ptr<HttpFront> http_;
    std::unique_ptr<StaticFiles> webFiles_;  // with a web root: the web build's files
    NoticePictures noticePictures_;
};

}  // namespace server
