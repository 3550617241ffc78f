#include "server/HogletServer.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/HttpDate.h"
#include "server/ServerLog.h"
#include "server/TransferCode.h"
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

// Start of the request being handled on this worker thread, for the access log's duration.
thread_local std::chrono::steady_clock::time_point requestStart;
thread_local bool requestTimed = false;

void sendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // Texts from outside were checked to be UTF-8; replacing keeps an answer well-formed regardless.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void sendError(httplib::Response& res, int status, const std::string& message) {
    sendJson(res, status, json{{"error", message}});
}

std::string statusText(int status) {
    switch (status) {
        case 400:
            return "bad request";
        case 404:
            return "not found";
        case 405:
            return "method not allowed";
        case 413:
            return "request too large";
        case 414:
            return "request address too long";
        case 431:
            return "request headers too large";
        default:
            return "request failed";
    }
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

std::string queryOf(const httplib::Request& req) {
    auto mark = req.target.find('?');
    return mark == std::string::npos ? std::string{} : req.target.substr(mark + 1);
}

std::string plural(int64_t count, const char* unit) {
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

}  // namespace

HogletServer::HogletServer(Config config, TransferStore& transfers, NoticeStore& notices,
                           const std::string& secret, Clock clock)
    : config_(std::move(config)),
      transfers_(transfers),
      notices_(notices),
      hasher_(secret),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      throttle_(config_.throttleMaxFailures, config_.throttleWindowSeconds),
      otherAppsPage_(kDefaultOtherAppsPage),
      http_(std::make_unique<httplib::Server>()) {
    if (config_.otherAppsPageFile) {
        std::ifstream in(*config_.otherAppsPageFile, std::ios::binary);
        if (!in) throw ConfigError("cannot read other-apps page " + *config_.otherAppsPageFile);
        std::stringstream page;
        page << in.rdbuf();
        otherAppsPage_ = page.str();
    }
    if (config_.threads > 0) {
        int threads = config_.threads;
        http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    }
    http_->set_payload_max_length(config_.maxRequestBytes);
    // Answers are small and written in pieces; without this, Nagle's algorithm and delayed ACKs hold
    // each one back by tens of milliseconds.
    http_->set_tcp_nodelay(true);
    // Keep a client's connection for many requests (the library's default closes it after five).
    http_->set_keep_alive_max_count(1000);
    installRoutes();
}

HogletServer::~HogletServer() {
    stop();
}

int64_t HogletServer::nowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock_().time_since_epoch()).count();
}

void HogletServer::installRoutes() {
    const size_t limit = config_.maxRequestBytes;
    http_->set_pre_routing_handler([limit](const httplib::Request& req, httplib::Response& res) {
        requestStart = std::chrono::steady_clock::now();
        requestTimed = true;
        if (req.target.size() > limit) {
            sendError(res, 414, statusText(414));
            return httplib::Server::HandlerResponse::Handled;
        }
        size_t headerBytes = 0;
        for (const auto& [key, value] : req.headers) headerBytes += key.size() + value.size() + 4;
        if (headerBytes > limit) {
            sendError(res, 431, statusText(431));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Every answer carries the time: the game's network clock reads only the Date header.
    http_->set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
        if (!res.has_header("Date")) res.set_header("Date", base::HttpDate::format(clock_()));
    });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) sendError(res, res.status, statusText(res.status));
    });
    http_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& e) {
                ServerLog::error(std::string("request failed: ") + e.what());
            } catch (...) {
                ServerLog::error("request failed");
            }
            sendError(res, 500, "internal error");
        });
    // The access log names the path only: queries carry transfer codes and pets' names.
    http_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::string duration = "-";
        if (requestTimed) {
            auto elapsed = std::chrono::steady_clock::now() - requestStart;
            char text[32];
            std::snprintf(text, sizeof text, "%.3fms",
                          std::chrono::duration<double, std::milli>(elapsed).count());
            duration = text;
            requestTimed = false;
        }
        ServerLog::write("access", (req.remote_addr.empty() ? "-" : req.remote_addr) + " " +
                                       (req.method.empty() ? "-" : req.method) + " " +
                                       (req.path.empty() ? "-" : req.path) + " " +
                                       std::to_string(res.status) + " " + duration);
    });

    auto bindRoute = [this](void (HogletServer::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            (this->*handler)(req, res);
        };
    };
    http_->Get("/", bindRoute(&HogletServer::handleNotices));
    http_->Get("/dataTransfer_add", bindRoute(&HogletServer::handleUpload));
    http_->Get("/dataTransfer_get", bindRoute(&HogletServer::handleRestore));
    http_->Get("/adType_index", bindRoute(&HogletServer::handleAdType));
    http_->Get("/redirect_otherapps", bindRoute(&HogletServer::handleRedirect));
    http_->Get("/otherapps.html", bindRoute(&HogletServer::handleOtherApps));
    http_->Get("/getTime", bindRoute(&HogletServer::handleTime));
}

std::optional<QueryString> HogletServer::appQuery(const httplib::Request& req, httplib::Response& res) {
    std::string error;
    auto query = QueryString::parse(queryOf(req), error);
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
                                                  httplib::Response& res) {
    auto value = query.get(key);
    if (!value) sendError(res, 400, std::string("missing parameter: ") + key);
    return value;
}

void HogletServer::handleNotices(const httplib::Request& req, httplib::Response& res) {
    auto query = appQuery(req, res);
    if (!query) return;
    auto lang = required(*query, "lang", res);
    if (!lang) return;
    json list = json::array();
    for (const Notice& notice : notices_.list(*query->get("appid"), *lang)) {
        list.push_back({{"id", notice.id},
                        {"text", notice.text},
                        {"link_url", notice.linkUrl},
                        {"image_url", notice.imageUrl}});
    }
    sendJson(res, 200, list);
}

void HogletServer::handleUpload(const httplib::Request& req, httplib::Response& res) {
    auto query = appQuery(req, res);
    if (!query) return;
    auto name = required(*query, "name", res);
    if (!name) return;
    auto dateText = required(*query, "date_text", res);
    if (!dateText) return;
    auto userId = required(*query, "user_id", res);
    if (!userId) return;
    auto codePoints = utf8::countCodePoints(*name);
    if (!codePoints) return sendError(res, 400, "name is not valid UTF-8");
    if (*codePoints > kMaxNameCodePoints || name->size() > kMaxNameBytes) {
        return sendError(res, 400,
                         "name is longer than " + std::to_string(kMaxNameCodePoints) + " characters");
    }
    if (!isSignedInt64(*dateText)) return sendError(res, 400, "date_text is not a signed 64-bit integer");
    if (!isUserId(*userId)) return sendError(res, 400, "user_id is not five lower-case hex digits");

    int64_t now = nowSeconds();
    TransferUpload upload{
        {}, *query->get("appid"), *userId, *name, *dateText, now, now + config_.codeLifetimeSeconds};
    std::string code;
    bool stored = false;
    for (int attempt = 0; attempt < kInsertAttempts && !stored; ++attempt) {
        code = TransferCode::generate();
        upload.codeHash = hasher_.hash(code);
        stored = transfers_.insert(upload);
    }
    if (!stored) {
        ServerLog::error("no free transfer code after several attempts");
        return sendError(res, 500, "internal error");
    }
    purgeIfDue(now);
    res.set_header("Cache-Control", "no-store");
    sendJson(res, 200,
             json{{"title", "Transfer code"},
                  {"text", "Enter this code on your new device within " +
                               lifetimeText(config_.codeLifetimeSeconds) + "."},
                  {"code", TransferCode::display(code)}});
}

void HogletServer::handleRestore(const httplib::Request& req, httplib::Response& res) {
    auto query = appQuery(req, res);
    if (!query) return;
    auto typed = required(*query, "code", res);
    if (!typed) return;
    res.set_header("Cache-Control", "no-store");

    const std::string client = req.remote_addr;
    int64_t now = nowSeconds();
    if (int64_t wait = throttle_.admit(client, now); wait > 0) {
        res.set_header("Retry-After", std::to_string(wait));
        return sendError(res, 429, "too many failed attempts; try again later");
    }
    auto code = TransferCode::normalize(*typed);
    if (!code) return sendError(res, 404, "unknown transfer code");
    TransferRestore restore;
    try {
        restore = transfers_.consume(*query->get("appid"), hasher_.hash(*code), now);
    } catch (...) {
        throttle_.forgive(client, now);  // our failure, not the player's guess
        throw;
    }
    switch (restore.status) {
        case TransferRestore::Status::Restored:
            throttle_.forgive(client, now);
            return sendJson(res, 200, json{{"date_text", restore.dateText}, {"name", restore.name}});
        case TransferRestore::Status::Unknown:
            return sendError(res, 404, "unknown transfer code");
        case TransferRestore::Status::AlreadyUsed:
            return sendError(res, 410, "transfer code already used");
        case TransferRestore::Status::Expired:
            return sendError(res, 410, "transfer code expired");
    }
}

void HogletServer::handleAdType(const httplib::Request& req, httplib::Response& res) {
    if (!appQuery(req, res)) return;
    const AdTypeRecord& ad = config_.adType;
    sendJson(res, 200,
             json{{"banner_type", ad.bannerType},
                  {"inst_type", ad.instType},
                  {"videoad_type", ad.videoadType},
                  {"nativead_type", ad.nativeadType},
                  {"dialogad_type", ad.dialogadType}});
}

void HogletServer::handleRedirect(const httplib::Request& req, httplib::Response& res) {
    if (!appQuery(req, res)) return;
    res.set_redirect(config_.redirectUrl, 302);
}

void HogletServer::handleOtherApps(const httplib::Request&, httplib::Response& res) {
    res.set_content(otherAppsPage_, "text/html; charset=utf-8");
}

void HogletServer::handleTime(const httplib::Request&, httplib::Response& res) {
    // One reading for both, so the header and the body never straddle a second.
    auto now = clock_();
    res.set_header("Date", base::HttpDate::format(now));
    res.set_header("Cache-Control", "no-store");
    sendJson(
        res, 200,
        json{{"unix", std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count()}});
}

void HogletServer::purgeIfDue(int64_t now) {
    int64_t due = nextPurge_.load();
    if (now < due || !nextPurge_.compare_exchange_strong(due, now + kPurgeIntervalSeconds)) return;
    try {
        transfers_.purge(now, now - config_.purgeAfterSeconds);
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
    bool ok = port == 0 ? (port = http_->bind_to_any_port(host)) > 0 : http_->bind_to_port(host, port);
    if (!ok) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    return port;
}

bool HogletServer::run() {
    if (stopRequested_.load()) return true;
    purgeIfDue(nowSeconds());
    return http_->listen_after_bind();
}

void HogletServer::stop() {
    stopRequested_.store(true);
    http_->stop();
}

}  // namespace server
