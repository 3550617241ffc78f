#include "server/HogletServer.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "base/HttpDate.h"
#include "server/CrossOrigin.h"
#include "server/ServerLog.h"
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

constexpr auto kSavesRecountInterval = std::chrono::seconds(5);

void sendJson(HttpResponse& res, int status, const json& body) {
    res.status = status;
    // Texts from outside were checked to be UTF-8; replacing keeps an answer well-formed regardless.
    res.setContent(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void sendError(HttpResponse& res, int status, const std::string& message) {
    sendJson(res, status, json{{"error", message}});
}

bool isSignedInt64(const std::string& text) {
    if (text.empty() || text.size() > 20) return false;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    if (!std::all_of(text.begin() + static_cast<long>(start), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

bool isUserId(const std::string& text) {
    return text.size() == 5 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The cores this process may run on (its affinity mask, which taskset or a container narrows).
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void methodNotAllowed(HttpResponse& res, const char* allowed) {
    res.setHeader("Allow", allowed);
    sendError(res, 405, "method not allowed");
}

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
      uploadThrottle_(config_.uploadMaxPerWindow, config_.uploadWindowSeconds),
      otherAppsPage_(kDefaultOtherAppsPage) {
    if (config_.otherAppsPageFile) {
        std::ifstream in(*config_.otherAppsPageFile, std::ios::binary);
        if (!in) throw ConfigError("cannot read other-apps page " + *config_.otherAppsPageFile);
        std::stringstream page;
        page << in.rdbuf();
        otherAppsPage_ = page.str();
    }
    for (const std::string& range : config_.trustedProxies) {
        auto parsed = AddressRange::parse(range);
        if (!parsed) throw ConfigError("not an address or CIDR range in trusted_proxies: " + range);
        trustedProxies_.push_back(*parsed);
    }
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
    callbacks.refuse = [this](const HttpRequest&, HttpResponse& res, int status, const std::string& message) {
        sendError(res, status, message);
        finish(res);
    };
    callbacks.log = [this](const HttpRequest& req, const HttpResponse& res, std::optional<double> millis) {
        logAccess(req, res, millis);
    };
    // A proxy carries many players on one address: its connections are not capped per address.
    callbacks.uncapped = [this](const std::string& peer) { return inRanges(peer, trustedProxies_); };
    // Everything but the store's endpoints answers from memory, on the listener's thread.
    callbacks.quick = [](const HttpRequest& req) {
        return req.path != "/" && req.path != "/dataTransfer_add" && req.path != "/dataTransfer_get" &&
               req.path != "/healthz";
    };
    http_ = std::make_unique<HttpFront>(options, std::move(callbacks));
    if (config_.webRoot) webFiles_ = std::make_unique<StaticFiles>(*config_.webRoot);
}

HogletServer::~HogletServer() {
    stop();
}

int64_t HogletServer::nowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock_().time_since_epoch()).count();
}

template <typename F>
auto HogletServer::timedStore(F&& call) {
    auto start = std::chrono::steady_clock::now();
    struct Observe {
        ServerMetrics& metrics;
        std::chrono::steady_clock::time_point start;
        ~Observe() {
            metrics.observeStore(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    } observe{metrics_, start};
    return call();
}

void HogletServer::finish(HttpResponse& res) {
    // Every answer carries the time: the game's network clock reads only the Date header.
    if (!res.hasHeader("Date")) res.setHeader("Date", base::HttpDate::format(clock_()));
}

void HogletServer::handle(HttpRequest& req, HttpResponse& res) {
    std::vector<std::string> forwarded;
    if (!trustedProxies_.empty()) {
        for (const auto& [name, value] : req.headers)
            if (headerNameEquals(name, "X-Forwarded-For")) forwarded.push_back(value);
    }
    req.client = forwardedClient(req.peer, forwarded, trustedProxies_);

    using Handler = void (HogletServer::*)(const HttpRequest&, HttpResponse&);
    struct Route {
        const char* path;
        Handler handler;
        bool changesState;  // only a plain GET may run it: HEAD must not store or spend anything
    };
    static constexpr Route kGameRoutes[] = {
        {"/", &HogletServer::handleNotices, false},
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
    // address does not serve /metrics.
    bool operatorRoute = route != nullptr && (route->handler == &HogletServer::handleHealth ||
                                              route->handler == &HogletServer::handleMetrics);
    if (req.metricsListener && !operatorRoute) route = nullptr;
    if (!req.metricsListener && config_.metricsHost && route &&
        route->handler == &HogletServer::handleMetrics) {
        route = nullptr;
    }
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
        } catch (const std::exception& e) {
            ServerLog::error(std::string("request failed: ") + e.what());
            res = HttpResponse{};
            sendError(res, 500, "internal error");
        }
        res.omitBody = req.method == "HEAD";
    } else {
        methodNotAllowed(res, route->changesState ? "GET" : "GET, HEAD");
    }
    for (auto& [name, value] : crossOriginHeaders(config_.corsOrigins, req.header("Origin"))) {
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
    auto answer = webFiles_->answer(req.path, req.header("Accept-Encoding"), req.header("If-None-Match"));
    if (!answer) return sendError(res, 404, "not found");
    res.status = answer->status;
    for (auto& [name, value] : answer->headers) res.setHeader(name, value);
    if (answer->status == 200) res.setContent(*answer->body, answer->contentType);
}

void HogletServer::logAccess(const HttpRequest& req, const HttpResponse& res, std::optional<double> millis) {
    metrics_.countRequest(req.path, res.status);
    // One JSON object per request. It names the path only, never the query: queries carry transfer
    // codes and pets' names. Method and path are the parsed ones, never raw request bytes.
    json line{{"time", ServerLog::timestamp()},
              {"level", "access"},
              {"client", req.client.empty() ? json(nullptr) : json(req.client)},
              {"peer", req.peer.empty() ? json(nullptr) : json(req.peer)},
              {"method", req.method.empty() ? json(nullptr) : json(req.method)},
              {"path", req.path.empty() ? json(nullptr) : json(req.path)},
              {"status", res.status},
              {"ms", millis ? json(std::round(*millis * 1000) / 1000) : json(nullptr)}};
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
    if (!config_.acceptsApp(*query->get("appid"))) {
        sendError(res, 400, "unknown appid");
        return std::nullopt;
    }
    return query;
}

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

bool HogletServer::reserveSave() {
    auto now = std::chrono::steady_clock::now();
    std::unique_lock lock(savesMutex_);
    // Counting every save on every upload would cost a scan each; counting every few seconds and
    // adding what passed through here since keeps the limit close (other instances' uploads included).
    // The count scans the whole table: one upload does it while the others go on with the last figure,
    // instead of all of them waiting behind the scan.
    if (!savesCounted_ || (now - savesCountedAt_ >= kSavesRecountInterval && !savesRecounting_)) {
        const bool first = !savesCounted_;
        savesRecounting_ = true;
        savesCountedAt_ = now;
        if (!first) lock.unlock();
        int64_t counted = 0;
        try {
            counted = timedStore([&] { return transfers_.countSaves(); });
        } catch (...) {
            if (!first) lock.lock();
            savesRecounting_ = false;
            throw;
        }
        if (!first) lock.lock();
        savesHeld_ = counted;
        savesCounted_ = true;
        savesRecounting_ = false;
    }
    if (savesHeld_ >= config_.maxStoredSaves) return false;
    ++savesHeld_;
    return true;
}

void HogletServer::handleUpload(const HttpRequest& req, HttpResponse& res) {
    auto reject = [&](const std::string& message) {
        metrics_.countUpload(ServerMetrics::Upload::Rejected);
        sendError(res, 400, message);
    };
    auto query = appQuery(req, res);
    if (!query) return metrics_.countUpload(ServerMetrics::Upload::Rejected);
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
    if (int64_t wait = uploadThrottle_.admit(req.client, now); wait > 0) {
        metrics_.countUpload(ServerMetrics::Upload::Throttled);
        res.setHeader("Retry-After", std::to_string(wait));
        return sendError(res, 429, "too many uploads; try again later");
    }
    bool stored = false;
    try {
        if (!reserveSave()) {
            uploadThrottle_.forgive(req.client, now);
            metrics_.countUpload(ServerMetrics::Upload::StoreFull);
            return sendError(res, 507, "the server cannot take more saves now; try again later");
        }
        TransferUpload upload{
            {}, *query->get("appid"), *userId, *name, *dateText, now, now + config_.codeLifetimeSeconds};
        std::string code;
        for (int attempt = 0; attempt < kInsertAttempts && !stored; ++attempt) {
            code = TransferCode::generate();
            upload.codeHash = hasher_.hash(code);
            stored = timedStore([&] { return transfers_.insert(upload); });
        }
        if (stored) {
            metrics_.countUpload(ServerMetrics::Upload::Stored);
            purgeIfDue(now);
            return sendJson(res, 200,
                            json{{"title", "Transfer code"},
                                 {"text", "Enter this code on your new device within " +
                                              lifetimeText(config_.codeLifetimeSeconds) + "."},
                                 {"code", TransferCode::display(code)}});
        }
    } catch (...) {
        uploadThrottle_.forgive(req.client, now);  // our failure: it does not use up the player's uploads
        throw;
    }
    uploadThrottle_.forgive(req.client, now);
    ServerLog::error("no free transfer code after several attempts");
    sendError(res, 500, "internal error");
}

void HogletServer::handleRestore(const HttpRequest& req, HttpResponse& res) {
    auto query = appQuery(req, res);
    if (!query) return;
    auto typed = required(*query, "code", res);
    if (!typed) return;
    res.setHeader("Cache-Control", "no-store");

    const std::string& client = req.client;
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
        restore =
            timedStore([&] { return transfers_.consume(*query->get("appid"), hasher_.hash(*code), now); });
    } catch (...) {
        throttle_.forgive(client, now);  // our failure, not the player's guess
        throw;
    }
    switch (restore.status) {
        case TransferRestore::Status::Restored: {
            throttle_.forgive(client, now);
            metrics_.countRestore(ServerMetrics::Restore::Restored);
            std::lock_guard lock(savesMutex_);
            if (savesHeld_ > 0) --savesHeld_;
            return sendJson(res, 200, json{{"date_text", restore.dateText}, {"name", restore.name}});
        }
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
    const AdTypeRecord& ad = config_.adType;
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
    res.setHeader("Location", config_.redirectUrl);
}

void HogletServer::handleOtherApps(const HttpRequest&, HttpResponse& res) {
    res.setContent(otherAppsPage_, "text/html; charset=utf-8");
}

void HogletServer::handleTime(const HttpRequest&, HttpResponse& res) {
    // One reading for both, so the header and the body never straddle a second.
    auto now = clock_();
    res.setHeader("Date", base::HttpDate::format(now));
    res.setHeader("Cache-Control", "no-store");
    sendJson(
        res, 200,
        json{{"unix", std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count()}});
}

void HogletServer::handleHealth(const HttpRequest&, HttpResponse& res) {
    res.setHeader("Cache-Control", "no-store");
    try {
        int64_t saves = timedStore([&] { return transfers_.countSaves(); });
        {
            std::lock_guard lock(savesMutex_);
            savesHeld_ = saves;
            savesCountedAt_ = std::chrono::steady_clock::now();
            savesCounted_ = true;
        }
        sendJson(res, 200, json{{"status", "ok"}});
    } catch (const std::exception& e) {
        ServerLog::error(std::string("health check: the store does not answer: ") + e.what());
        sendJson(res, 503, json{{"status", "store unavailable"}, {"error", "store unavailable"}});
    }
}

void HogletServer::handleMetrics(const HttpRequest&, HttpResponse& res) {
    res.setHeader("Cache-Control", "no-store");
    res.setContent(metrics_.render(http_->openConnections()), "text/plain; version=0.0.4; charset=utf-8");
}

void HogletServer::purgeIfDue(int64_t now) {
    int64_t due = nextPurge_.load();
    if (now < due || !nextPurge_.compare_exchange_strong(due, now + kPurgeIntervalSeconds)) return;
    try {
        // Every instance on the database comes here hourly; the one that claims the turn does the work.
        if (!timedStore([&] { return transfers_.claimPurge(now, now + kPurgeIntervalSeconds); })) return;
        timedStore([&] { transfers_.purge(now, now - config_.purgeAfterSeconds); });
        throttle_.sweep(now);
    } catch (const std::exception& e) {
        ServerLog::error(std::string("purging old transfer codes failed: ") + e.what());
    }
}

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
    return http_->listen(host, port, true);
}

bool HogletServer::run() {
    if (stopRequested_.load()) return true;
    purgeIfDue(nowSeconds());
    return http_->run();
}

void HogletServer::stop() {
    stopRequested_.store(true);
    http_->stop();
}

}  // namespace server
