#include "server/HogletServer.h"

#include <sched.h>
#include <sqlite3.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "base/HttpDate.h"
#include "base/SqliteStatement.h"
#include "server/CrossOrigin.h"
#include "server/PgDatabase.h"
#include "server/ServerLog.h"
#include "server/ServerStores.h"
#include "server/StoreError.h"
#include "server/TransferCode.h"
#include "server/UploadCheck.h"
#include "server/Utf8.h"

namespace server {
namespace {

using json = nlohmann::ordered_json;  // keys in the order the game's records list them

constexpr size_t kMaxNameCodePoints = 64;
constexpr size_t kMaxNameBytes = 256;
constexpr int kInsertAttempts = 5;
constexpr int64_t kPurgeIntervalSeconds = 3600;
// The browser game's page in a web root.
const std::string kPagePath = "/hoglet.html";

constexpr const char* kDefaultOtherAppsPage = R"html(<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Other apps</title></head>
<body>
<h1>Other apps</h1>
<p>Thank you for playing Hoglet. Our other games will be listed here.</p>
</body>
</html>
)html";

// After a write failed for want of space, /healthz says so this long unless a write goes through.
constexpr auto kStoreFullMemory = std::chrono::seconds(30);
constexpr uint64_t kMinFreeBytes = 1024 * 1024;

// The JSON answers of this server, errors included, are written here, so they share one content
// type and the compact form that the -1 asks for.
void sendJson(HttpResponse& res, int status, const json& body) {
    res.status = status;
    // Texts from outside were checked to be UTF-8; replacing keeps an answer well-formed regardless.
    res.setContent(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void sendError(HttpResponse& res, int status, const std::string& message) {
    sendJson(res, status, json{{"error", message}});
}

// Accepts an optional minus and decimal digits whose value fits in 64 bits. The longest such
// number without leading zeros, -9223372036854775808, has 20 characters, hence the length limit. A
// lone "-", a leading "+" and spaces are refused.
bool isSignedInt64(const std::string& text) {
    if (text.empty() || text.size() > 20) return false;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    if (!std::all_of(text.begin() + static_cast<long>(start), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // Digits alone do not prove the range: 9223372036854775808 passes the check above, but
    // from_chars reports it as out of range. The value itself is dropped, since the text is what
    // gets stored.
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

// "0a1f3" passes; "0A1F3" fails for its capitals and "a1f3" for its length.
bool isUserId(const std::string& text) {
    return text.size() == 5 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The cores this process may run on (its affinity mask, which taskset or a container narrows).
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The mask can be smaller than the machine. If it cannot be read, the hardware count stands
    // in, and since that may be 0 when unknown, the result is kept at 1 or more.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// HTTP requires a 405 answer to list the permitted methods in Allow, so callers pass the list that
// fits the route.
void methodNotAllowed(HttpResponse& res, const char* allowed) {
    res.setHeader("Allow", allowed);
    sendError(res, 405, "method not allowed");
}

// Only a count of 1 takes the singular: "1 day", but "0 days" and "30 days".
std::string plural(int64_t count, const char* unit) {
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

}  // namespace

HogletServer::HogletServer(Config config, TransferStore& transfers, NoticeStore& notices,
                           const std::string& secret, Clock clock)
    : HogletServer(std::move(config), transfers, notices, nullptr, secret, std::move(clock)) {}

HogletServer::HogletServer(Config config, TransferStore& transfers, NoticeStore& notices,
                           ThrottleStore& throttle, const std::string& secret, Clock clock)
    : HogletServer(std::move(config), transfers, notices, &throttle, secret, std::move(clock)) {}

HogletServer::HogletServer(Config config, TransferStore& transfers, NoticeStore& notices,
                           ThrottleStore* throttle, const std::string& secret, Clock clock)
    : config_(std::move(config)),
      transfers_(transfers),
      notices_(notices),
      hasher_(secret),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      throttle_(config_.throttleMaxFailures, config_.throttleWindowSeconds, throttle),
      // Counted by each instance for itself: a shared count would put a serialized database write in
      // front of every upload, and the limit is against floods from one address, not an exact quota.
      uploadThrottle_(config_.uploadMaxPerWindow, config_.uploadWindowSeconds) {
    versions_.push_back(makeLive(config_));
    live_.store(versions_.back().get());
    HttpFront::Options options;
    options.maxRequestBytes = config_.maxRequestBytes;
    options.workers = config_.threads > 0
                          ? config_.threads
                          : std::max(8, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    // About one event loop for every four cores this process may run on (at most four): enough that
    // reading and writing requests keeps up with the workers and the store, and leaves the rest of
    // the cores to them.
    options.eventLoops = std::clamp((usableCores() + 2) / 4, 1, 4);
    options.requestTimeout = std::chrono::seconds(config_.requestTimeoutSeconds);
    options.maxConnectionsPerAddress = config_.maxConnectionsPerAddress;
    HttpFront::Callbacks callbacks;
    callbacks.handle = [this](HttpRequest& req, HttpResponse& res) { handle(req, res); };
    callbacks.refuse = [this](HttpRequest& req, HttpResponse& res, int status, const std::string& message) {
        sendError(res, status, message);
        assignRequestId(req, res);
        finish(res);
    };
    callbacks.log = [this](const HttpRequest& req, const HttpResponse& res, std::optional<double> millis) {
        logAccess(req, res, millis);
    };
    // A proxy carries many players on one address: its connections are not capped per address.
    callbacks.uncapped = [this](const std::string& peer) { return inRanges(peer, live().trustedProxies); };
    // One client is one IPv4 address or one IPv6 /64, for the cap as for the throttles.
    callbacks.addressKey = [](const std::string& peer) { return clientKey(peer); };
    // Everything but the store's endpoints answers from memory, on the listener's thread.
    callbacks.quick = [](const HttpRequest& req) {
        return req.path != "/" && req.path != "/dataTransfer_add" && req.path != "/dataTransfer_get" &&
               req.path != "/healthz" && req.path != "/noticePicture";
    };
    http_ = std::make_unique<HttpFront>(options, std::move(callbacks));
    if (config_.webRoot) webFiles_ = std::make_unique<StaticFiles>(*config_.webRoot);
}

// The work inside run() uses the members, so the owner must have joined its thread before the
// object goes away.
HogletServer::~HogletServer() {
    stop();
}

std::unique_ptr<HogletServer::Live> HogletServer::makeLive(const Config& config) {
    auto live = std::make_unique<Live>();
    live->config = config;
    live->otherAppsPage = kDefaultOtherAppsPage;
    if (config.otherAppsPageFile) {
        std::ifstream in(*config.otherAppsPageFile, std::ios::binary);
        if (!in) throw ConfigError("cannot read other-apps page " + *config.otherAppsPageFile);
        std::stringstream page;
        page << in.rdbuf();
        live->otherAppsPage = page.str();
    }
    for (const std::string& range : config.trustedProxies) {
        auto parsed = AddressRange::parse(range);
        if (!parsed) throw ConfigError("not an address or CIDR range in trusted_proxies: " + range);
        live->trustedProxies.push_back(*parsed);
    }
    return live;
}

std::string HogletServer::reload(const Config& next) {
    std::lock_guard lock(reloadMutex_);
    auto fresh = makeLive(next);
    const Config& now = live().config;
    std::vector<std::string> changed, restart;
    auto note = [](std::vector<std::string>& list, bool differs, const char* key) {
        if (differs) list.emplace_back(key);
    };
    note(changed, now.appIds != next.appIds, "app_ids");
    note(changed, now.codeLifetimeSeconds != next.codeLifetimeSeconds, "code_lifetime_seconds");
    note(changed, now.purgeAfterSeconds != next.purgeAfterSeconds, "purge_after_seconds");
    note(changed,
         now.throttleMaxFailures != next.throttleMaxFailures ||
             now.throttleWindowSeconds != next.throttleWindowSeconds,
         "throttle");
    note(changed,
         now.uploadMaxPerWindow != next.uploadMaxPerWindow ||
             now.uploadWindowSeconds != next.uploadWindowSeconds,
         "upload_throttle");
    note(changed, now.maxStoredSaves != next.maxStoredSaves, "max_stored_saves");
    note(changed, now.maxConnectionsPerAddress != next.maxConnectionsPerAddress,
         "max_connections_per_address");
    note(changed, now.trustedProxies != next.trustedProxies, "trusted_proxies");
    note(changed,
         now.adType.bannerType != next.adType.bannerType || now.adType.instType != next.adType.instType ||
             now.adType.videoadType != next.adType.videoadType ||
             now.adType.nativeadType != next.adType.nativeadType ||
             now.adType.dialogadType != next.adType.dialogadType,
         "ad_type");
    note(changed, now.redirectUrl != next.redirectUrl, "redirect_url");
    note(changed, live().otherAppsPage != fresh->otherAppsPage, "other_apps_page");
    note(changed, now.corsOrigins != next.corsOrigins, "cors_origins");
    note(changed, now.accessLog != next.accessLog, "access_log");
    note(changed, now.drainSeconds != next.drainSeconds, "drain_seconds");
    // Bound when the server started: sockets, threads, the database, the key, the files served.
    note(restart, config_.listenHost != next.listenHost || config_.listenPort != next.listenPort, "listen");
    note(restart, config_.databasePath != next.databasePath, "db");
    note(restart, config_.secret != next.secret || config_.secretFile != next.secretFile, "secret");
    note(restart, config_.maxRequestBytes != next.maxRequestBytes, "max_request_bytes");
    note(restart, config_.threads != next.threads, "threads");
    note(restart, config_.requestTimeoutSeconds != next.requestTimeoutSeconds, "request_timeout_seconds");
    note(restart, config_.metricsHost != next.metricsHost || config_.metricsPort != next.metricsPort,
         "metrics_listen");
    note(restart, config_.webRoot != next.webRoot, "web_root");
    note(restart, config_.logFile != next.logFile, "log_file");

    throttle_.setLimits(next.throttleMaxFailures, next.throttleWindowSeconds);
    uploadThrottle_.setLimits(next.uploadMaxPerWindow, next.uploadWindowSeconds);
    http_->setMaxConnectionsPerAddress(next.maxConnectionsPerAddress);
    versions_.push_back(std::move(fresh));
    live_.store(versions_.back().get(), std::memory_order_release);

    auto join = [](const std::vector<std::string>& keys) {
        std::string text;
        for (const auto& key : keys) text += (text.empty() ? "" : ", ") + key;
        return text;
    };
    std::string summary =
        changed.empty() ? "nothing that applies while running changed" : "now in effect: " + join(changed);
    if (!restart.empty()) summary += "; changed but waiting for a restart: " + join(restart);
    return summary;
}

void HogletServer::beginDrain() {
    draining_.store(true);
    http_->closeAfterEachAnswer();
}

// Whole seconds since the epoch of the injected clock. Throttling, expiry and purging all take
// their time from here, which lets a manual clock drive them together.
int64_t HogletServer::nowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock_().time_since_epoch()).count();
}

template <typename F>
auto HogletServer::timedStore(F&& call) {
    auto start = std::chrono::steady_clock::now();
    struct Observe {
        ServerMetrics& metrics;
        std::atomic<int>& running;
        std::chrono::steady_clock::time_point start;
        ~Observe() {
            running.fetch_sub(1);
            metrics.observeStore(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    } observe{metrics_, storeCallsRunning_, start};
    storeCallsRunning_.fetch_add(1);
    try {
        return call();
    } catch (...) {
        noteStoreFailure(std::current_exception());
        throw;
    }
}

void HogletServer::noteStoreFailure(std::exception_ptr failure) {
    // A write refused for want of space: SQLite's "database or disk is full", PostgreSQL's disk_full
    // (or another lack of resources the server reports, class 53).
    bool full = false;
    try {
        std::rethrow_exception(failure);
    } catch (const StoreUnavailable& e) {
        full = e.diskFull();  // the stores' own word for it
    } catch (const base::SqliteError& e) {
        full = (e.code() & 0xff) == SQLITE_FULL;
    } catch (const PgError& e) {
        full = e.sqlstate().rfind("53", 0) == 0;
    } catch (...) {
    }
    if (full) {
        storeFullAt_.store(std::max<int64_t>(1, std::chrono::steady_clock::now().time_since_epoch().count()));
    }
}

std::optional<std::string> HogletServer::writeProblem() {
    // A write failed for want of space lately, and none has gone through since.
    int64_t fullAt = storeFullAt_.load();
    if (fullAt != 0 && std::chrono::steady_clock::now().time_since_epoch().count() - fullAt <
                           std::chrono::nanoseconds(kStoreFullMemory).count()) {
        return "the store's disk is full";
    }
    // SQLite: the file system it is on has (almost) no room left for the log to grow.
    if (!ServerStores::isPostgres(config_.databasePath)) {
        auto folder = std::filesystem::path(config_.databasePath).parent_path();
        struct statvfs space {};
        if (::statvfs(folder.empty() ? "." : folder.c_str(), &space) == 0 &&
            static_cast<uint64_t>(space.f_bavail) * space.f_frsize < kMinFreeBytes) {
            return "less than 1 MB free beside the database";
        }
    }
    return std::nullopt;
}

void HogletServer::finish(HttpResponse& res) {
    // Every answer carries the time: the game's network clock reads only the Date header.
    if (!res.hasHeader("Date")) res.setHeader("Date", base::HttpDate::format(clock_()));
}

void HogletServer::assignRequestId(HttpRequest& req, HttpResponse& res) {
    if (req.requestId.empty()) {
        // A proxy's own id (nginx's $request_id) ties its log to ours; from anyone else, or when it
        // is not a plain token, one of our own.
        std::string given = inRanges(req.peer, live().trustedProxies) ? req.header("X-Request-Id") : "";
        bool usable =
            !given.empty() && given.size() <= 64 && std::all_of(given.begin(), given.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
            });
        if (usable) {
            req.requestId = given;
        } else {
            thread_local std::mt19937_64 random{std::random_device{}()};
            char id[17];
            std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(random()));
            req.requestId = id;
        }
    }
    res.setHeader("X-Request-Id", req.requestId);
}

void HogletServer::handle(HttpRequest& req, HttpResponse& res) {
    const Live& settings = live();
    std::vector<std::string> forwarded;
    if (!settings.trustedProxies.empty()) {
        for (const auto& [name, value] : req.headers)
            if (headerNameEquals(name, "X-Forwarded-For")) forwarded.push_back(value);
    }
    req.client = forwardedClient(req.peer, forwarded, settings.trustedProxies);
    assignRequestId(req, res);

    using Handler = void (HogletServer::*)(const HttpRequest&, HttpResponse&);
    struct Route {
        const char* path;
        Handler handler;
        bool changesState;  // only a plain GET may run it: HEAD must not store or spend anything
    };
    static constexpr Route kGameRoutes[] = {
        {"/", &HogletServer::handleNotices, false},
        {"/noticePicture", &HogletServer::handleNoticePicture, false},
        {"/dataTransfer_add", &HogletServer::handleUpload, true},
        {"/dataTransfer_get", &HogletServer::handleRestore, true},
        {"/adType_index", &HogletServer::handleAdType, false},
        {"/redirect_otherapps", &HogletServer::handleRedirect, false},
        {"/otherapps.html", &HogletServer::handleOtherApps, false},
        {"/getTime", &HogletServer::handleTime, false},
        {"/healthz", &HogletServer::handleHealth, false},
        {"/metrics", &HogletServer::handleMetrics, false},
    };
    const Route* route = nullptr;
    for (const Route& r : kGameRoutes) {
        if (req.path == r.path) route = &r;
    }
    // The metrics address serves the operator's two endpoints only; with one configured, the game's
    // address serves neither.
    bool operatorRoute = route != nullptr && (route->handler == &HogletServer::handleHealth ||
                                              route->handler == &HogletServer::handleMetrics);
    if (req.metricsListener && !operatorRoute) route = nullptr;
    if (!req.metricsListener && config_.metricsHost && operatorRoute) route = nullptr;
    // With a web root, every other address names a file of the web build, and the bare address
    // (which the game never asks for) leads to the game's page.
    bool webFile =
        webFiles_ && !req.metricsListener && (route == nullptr || (req.path == "/" && req.query.empty()));
    if (webFile && (req.method == "GET" || req.method == "HEAD")) {
        handleWebFile(req, res);
        res.omitBody = req.method == "HEAD";
    } else if (webFile && route == nullptr) {
        methodNotAllowed(res, "GET, HEAD");
    } else if (route == nullptr) {
        sendError(res, 404, "not found");
    } else if (req.method == "GET" || (req.method == "HEAD" && !route->changesState)) {
        // A Range header is ignored: every answer is whole (a partial restore would spend the code).
        try {
            (this->*route->handler)(req, res);
        } catch (const StoreUnavailable& e) {
            // The database is away for now (unreachable, frozen, restarting, out of disk): nothing is
            // wrong with the request, and it may be sent again.
            ServerLog::error(std::string("request failed, the database is not available: ") + e.what());
            res = HttpResponse{};
            res.setHeader("Retry-After", "5");
            sendError(res, 503, "the server's database is not available now; try again later");
        } catch (const std::exception& e) {
            ServerLog::error(std::string("request failed: ") + e.what());
            res = HttpResponse{};
            sendError(res, 500, "internal error");
        }
        res.omitBody = req.method == "HEAD";
    } else {
        methodNotAllowed(res, route->changesState ? "GET" : "GET, HEAD");
    }
    for (auto& [name, value] : crossOriginHeaders(settings.config.corsOrigins, req.header("Origin"))) {
        std::string before = name == "Vary" ? res.header("Vary") : "";
        res.setHeader(name, before.empty() ? value : before + ", " + value);
    }
    finish(res);
}

void HogletServer::handleWebFile(const HttpRequest& req, HttpResponse& res) {
    if (req.path == "/") {
        res.status = 302;
        res.setHeader("Location", "/hoglet.html");
        res.setContent("", "text/plain; charset=utf-8");
        return;
    }
    // The restore link (<server>play#restore=CODE, in the desktop's QR code) is the game's page
    // itself, served at that address: the code stays in the fragment, which the browser keeps, and
    // the page's files are found beside it.
    const std::string& path = req.path == "/play" ? kPagePath : req.path;
    auto answer = webFiles_->answer(path, req.header("Accept-Encoding"), req.header("If-None-Match"));
    if (!answer) return sendError(res, 404, "not found");
    res.status = answer->status;
    for (auto& [name, value] : answer->headers) res.setHeader(name, value);
    if (answer->status == 200) res.setContent(*answer->body, answer->contentType);
}

void HogletServer::logAccess(const HttpRequest& req, const HttpResponse& res, std::optional<double> millis) {
    metrics_.countRequest(req.path, res.status, millis);
    if (!live().config.accessLog) return;
    // One JSON object per request. It names the path only, never the query: queries carry transfer
    // codes and pets' names. Method and path are the parsed ones, never raw request bytes.
    json line{{"time", ServerLog::timestamp()},
              {"level", "access"},
              {"client", req.client.empty() ? json(nullptr) : json(req.client)},
              {"peer", req.peer.empty() ? json(nullptr) : json(req.peer)},
              {"method", req.method.empty() ? json(nullptr) : json(req.method)},
              {"path", req.path.empty() ? json(nullptr) : json(req.path)},
              {"status", res.status},
              {"ms", millis ? json(std::round(*millis * 1000) / 1000) : json(nullptr)},
              {"request_id", req.requestId.empty() ? json(nullptr) : json(req.requestId)}};
    ServerLog::writeLine(line.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::optional<QueryString> HogletServer::appQuery(const HttpRequest& req, HttpResponse& res) {
    std::string error = "malformed percent escape in the query";
    auto query = req.malformedQuery ? std::nullopt : QueryString::fromArguments(req.arguments, error);
    if (!query) {
        sendError(res, 400, error);
        return std::nullopt;
    }
    for (const char* key : {"appid", "osname", "version"}) {
        auto value = query->get(key);
        if (!value) {
            sendError(res, 400, std::string("missing parameter: ") + key);
            return std::nullopt;
        }
        if (value->empty()) {
            sendError(res, 400, std::string("empty parameter: ") + key);
            return std::nullopt;
        }
    }
    if (!live().config.acceptsApp(*query->get("appid"))) {
        sendError(res, 400, "unknown appid");
        return std::nullopt;
    }
    return query;
}

// Writes the 400 answer when the key is absent. Unlike the check in appQuery(), it lets an empty
// value through.
std::optional<std::string> HogletServer::required(const QueryString& query, const char* key,
                                                  HttpResponse& res) {
    auto value = query.get(key);
    if (!value) sendError(res, 400, std::string("missing parameter: ") + key);
    return value;
}

void HogletServer::handleNotices(const HttpRequest& req, HttpResponse& res) {
    auto query = appQuery(req, res);
    if (!query) return;
    auto lang = required(*query, "lang", res);
    if (!lang) return;
    // Starting from an explicit array makes an answer without notices "[]"; a default json value
    // would be written as null.
    json list = json::array();
    auto notices = timedStore([&] { return notices_.list(*query->get("appid"), *lang); });
    for (const Notice& notice : notices) {
        list.push_back({{"id", notice.id},
                        {"text", notice.text},
                        {"link_url", notice.linkUrl},
                        {"image_url", notice.imageUrl}});
    }
    sendJson(res, 200, list);
}

// A notice's picture from this server's own address (the browser game cannot read another site's),
// for the notice the query names: the address comes from the store, never from the request.
void HogletServer::handleNoticePicture(const HttpRequest& req, HttpResponse& res) {
    auto query = appQuery(req, res);
    if (!query) return;
    auto lang = required(*query, "lang", res);
    if (!lang) return;
    auto id = required(*query, "id", res);
    if (!id) return;
    auto notices = timedStore([&] { return notices_.list(*query->get("appid"), *lang); });
    auto notice = std::find_if(notices.begin(), notices.end(), [&](const Notice& n) { return n.id == *id; });
    if (notice == notices.end() || notice->imageUrl.empty())
        return sendError(res, 404, "no such notice picture");
    std::string error;
    auto picture = noticePictures_.get(notice->imageUrl, error);
    if (!picture) {
        ServerLog::warning("notice picture " + notice->app + "/" + notice->lang + "/" + notice->id +
                           " not available: " + error);
        return sendError(res, 502, "the notice's picture is not available");
    }
    res.setContent(picture->bytes, picture->contentType);
    res.setHeader("Cache-Control", "public, max-age=600");
    res.setHeader("X-Content-Type-Options", "nosniff");
}

void HogletServer::handleUpload(const HttpRequest& req, HttpResponse& res) {
    auto reject = [&](const std::string& message) {
        metrics_.countUpload(ServerMetrics::Upload::Rejected);
        sendError(res, 400, message);
    };
    auto query = appQuery(req, res);
    if (!query) return metrics_.countUpload(ServerMetrics::Upload::Rejected);
    const int64_t lifetime = live().config.codeLifetimeSeconds;
    auto name = query->get("name");
    auto dateText = query->get("date_text");
    auto userId = query->get("user_id");
    if (!name) return reject("missing parameter: name");
    if (!dateText) return reject("missing parameter: date_text");
    if (!userId) return reject("missing parameter: user_id");
    auto codePoints = utf8::countCodePoints(*name);
    if (!codePoints) return reject("name is not valid UTF-8");
    if (*codePoints > kMaxNameCodePoints || name->size() > kMaxNameBytes) {
        return reject("name is longer than " + std::to_string(kMaxNameCodePoints) + " characters");
    }
    if (!isSignedInt64(*dateText)) return reject("date_text is not a signed 64-bit integer");
    if (!isUserId(*userId)) return reject("user_id is not five lower-case hex digits");
    if (auto problem = uploadProblem(*name, *dateText, nowSeconds())) return reject(*problem);
    res.setHeader("Cache-Control", "no-store");

    int64_t now = nowSeconds();
    const std::string key = clientKey(req.client);
    if (int64_t wait = uploadThrottle_.admit(key, now); wait > 0) {
        metrics_.countUpload(ServerMetrics::Upload::Throttled);
        res.setHeader("Retry-After", std::to_string(wait));
        return sendError(res, 429, "too many uploads; try again later");
    }
    try {
        TransferUpload upload{{}, *query->get("appid"), *userId, *name, *dateText, now, now + lifetime};
        for (int attempt = 0; attempt < kInsertAttempts; ++attempt) {
            std::string code = TransferCode::generate();
            upload.codeHash = hasher_.hash(code);
            // The store counts the saves it holds, over every server on the database, and refuses one
            // beyond the cap.
            const TransferStore::Insert stored =
                timedStore([&] { return transfers_.insert(upload, live().config.maxStoredSaves); });
            if (stored == TransferStore::Insert::Full) {
                uploadThrottle_.forgive(key, now);
                metrics_.countUpload(ServerMetrics::Upload::StoreFull);
                return sendError(res, 507, "the server cannot take more saves now; try again later");
            }
            if (stored == TransferStore::Insert::Stored) {
                storeFullAt_.store(0);  // the store takes writes again
                metrics_.countUpload(ServerMetrics::Upload::Stored);
                purgeIfDue(now);
                return sendJson(res, 200,
                                json{{"title", "Transfer code"},
                                     {"text", "Enter this code on your new device within " +
                                                  lifetimeText(lifetime) + "."},
                                     {"code", TransferCode::display(code)}});
            }
        }
    } catch (...) {
        uploadThrottle_.forgive(key, now);  // our failure: it does not use up the player's uploads
        throw;
    }
    uploadThrottle_.forgive(key, now);
    ServerLog::error("no free transfer code after several attempts");
    sendError(res, 500, "internal error");
}

void HogletServer::handleRestore(const HttpRequest& req, HttpResponse& res) {
    auto query = appQuery(req, res);
    if (!query) return;
    auto typed = required(*query, "code", res);
    if (!typed) return;
    // The restoring device's id (the game sends it): the same device may ask again for a while and get
    // the save once more, should the first answer not have reached it.
    const std::string userId = query->get("user_id").value_or("");
    if (query->get("user_id") && !isUserId(userId))
        return sendError(res, 400, "user_id is not five lower-case hex digits");
    res.setHeader("Cache-Control", "no-store");

    const std::string client = clientKey(req.client);
    int64_t now = nowSeconds();
    if (int64_t wait = throttle_.admit(client, now); wait > 0) {
        metrics_.countRestore(ServerMetrics::Restore::Throttled);
        res.setHeader("Retry-After", std::to_string(wait));
        return sendError(res, 429, "too many failed attempts; try again later");
    }
    auto code = TransferCode::normalize(*typed);
    if (!code) {
        metrics_.countRestore(ServerMetrics::Restore::Unknown);
        return sendError(res, 404, "unknown transfer code");
    }
    TransferRestore restore;
    try {
        restore = timedStore(
            [&] { return transfers_.consume(*query->get("appid"), hasher_.hash(*code), userId, now); });
    } catch (...) {
        throttle_.forgive(client, now);  // our failure, not the player's guess
        throw;
    }
    switch (restore.status) {
        case TransferRestore::Status::Restored:
        case TransferRestore::Status::Repeated:
            throttle_.forgive(client, now);
            metrics_.countRestore(restore.status == TransferRestore::Status::Restored
                                      ? ServerMetrics::Restore::Restored
                                      : ServerMetrics::Restore::Repeated);
            return sendJson(res, 200, json{{"date_text", restore.dateText}, {"name", restore.name}});
        case TransferRestore::Status::Unknown:
            metrics_.countRestore(ServerMetrics::Restore::Unknown);
            return sendError(res, 404, "unknown transfer code");
        case TransferRestore::Status::AlreadyUsed:
            metrics_.countRestore(ServerMetrics::Restore::AlreadyUsed);
            return sendError(res, 410, "transfer code already used");
        case TransferRestore::Status::Expired:
            metrics_.countRestore(ServerMetrics::Restore::Expired);
            return sendError(res, 410, "transfer code expired");
    }
}

void HogletServer::handleAdType(const HttpRequest& req, HttpResponse& res) {
    if (!appQuery(req, res)) return;
    const AdTypeRecord& ad = live().config.adType;
    sendJson(res, 200,
             json{{"banner_type", ad.bannerType},
                  {"inst_type", ad.instType},
                  {"videoad_type", ad.videoadType},
                  {"nativead_type", ad.nativeadType},
                  {"dialogad_type", ad.dialogadType}});
}

void HogletServer::handleRedirect(const HttpRequest& req, HttpResponse& res) {
    if (!appQuery(req, res)) return;
    res.status = 302;
    res.setHeader("Location", live().config.redirectUrl);
}

void HogletServer::handleOtherApps(const HttpRequest&, HttpResponse& res) {
    res.setContent(live().otherAppsPage, "text/html; charset=utf-8");
}

void HogletServer::handleTime(const HttpRequest&, HttpResponse& res) {
    // One reading for both, so the header and the body never straddle a second.
    auto now = clock_();
    // finish() leaves a Date that is already set alone, so this reading is the one sent.
    res.setHeader("Date", base::HttpDate::format(now));
    res.setHeader("Cache-Control", "no-store");
    sendJson(
        res, 200,
        json{{"unix", std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count()}});
}

void HogletServer::handleHealth(const HttpRequest&, HttpResponse& res) {
    // Asked every few seconds by every load balancer: one small indexed read, never a count.
    res.setHeader("Cache-Control", "no-store");
    if (draining_.load()) {
        return sendJson(res, 503, json{{"status", "draining"}, {"error", "shutting down"}});
    }
    if (auto problem = writeProblem()) {
        ServerLog::error("health check: the store cannot take writes: " + *problem);
        return sendJson(res, 503, json{{"status", "store cannot write"}, {"error", "store cannot write"}});
    }
    try {
        timedStore([&] { return notices_.list(live().config.appIds.front(), "en"); });
        sendJson(res, 200, json{{"status", "ok"}});
    } catch (const std::exception& e) {
        ServerLog::error(std::string("health check: the store does not answer: ") + e.what());
        sendJson(res, 503, json{{"status", "store unavailable"}, {"error", "store unavailable"}});
    }
}

void HogletServer::handleMetrics(const HttpRequest&, HttpResponse& res) {
    res.setHeader("Cache-Control", "no-store");
    ServerMetrics::Gauges gauges;
    gauges.openConnections = http_->openConnections();
    gauges.storeCallsRunning = storeCallsRunning_.load();
    gauges.storeConnectionsMax =
        config_.threads > 0 ? config_.threads : (ServerStores::isPostgres(config_.databasePath) ? 16 : 0);
    gauges.logLinesDropped = ServerLog::droppedLines();
    gauges.storedSavesLimit = live().config.maxStoredSaves;
    // The store's counter of the saves held (over every instance on the database): one small read.
    try {
        gauges.storedSaves = timedStore([&] { return transfers_.countSaves(); });
    } catch (const std::exception& e) {
        ServerLog::error(std::string("metrics: counting the saves held failed: ") + e.what());
    }
    res.setContent(metrics_.render(gauges), "text/plain; version=0.0.4; charset=utf-8");
}

void HogletServer::purgeIfDue(int64_t now) {
    int64_t due = nextPurge_.load();
    if (now < due || !nextPurge_.compare_exchange_strong(due, now + kPurgeIntervalSeconds)) return;
    try {
        // Every instance on the database comes here hourly; the one that claims the turn does the work.
        if (!timedStore([&] { return transfers_.claimPurge(now, now + kPurgeIntervalSeconds); })) return;
        timedStore([&] { transfers_.purge(now, now - live().config.purgeAfterSeconds); });
        throttle_.sweep(now);
    } catch (const std::exception& e) {
        ServerLog::error(std::string("purging old transfer codes failed: ") + e.what());
    }
}

// Picks the largest unit that divides the lifetime evenly, so nothing is rounded: 2592000 gives
// "30 days", 5400 gives "90 minutes" and 90 gives "90 seconds".
std::string HogletServer::lifetimeText(int64_t seconds) {
    if (seconds % 86400 == 0) return plural(seconds / 86400, "day");
    if (seconds % 3600 == 0) return plural(seconds / 3600, "hour");
    if (seconds % 60 == 0) return plural(seconds / 60, "minute");
    return plural(seconds, "second");
}

int HogletServer::bind(const std::string& host, int port) {
    return http_->listen(host, port);
}

int HogletServer::bindMetrics(const std::string& host, int port) {
    // The true marks this as the metrics address, whose requests handle() limits to the operator's
    // routes.
    return http_->listen(host, port, true);
}

bool HogletServer::run() {
    // A stop() that came before run() counts as a normal end, so the result is true and serving
    // does not start.
    if (stopRequested_.load()) return true;
    purgeIfDue(nowSeconds());
    return http_->run();
}

void HogletServer::stop() {
    // The flag is set before the listener is told, so a run() that begins afterwards sees it. The
    // destructor calls this again after an explicit stop.
    stopRequested_.store(true);
    http_->stop();
}

}  // namespace server
