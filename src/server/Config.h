#pragma once
// The server's settings: built-in defaults, overridden by a JSON config file, overridden in turn by the
// command line (--listen, --db). Every key is described in docs/server.md.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "server/ServerStores.h"

namespace server {

// The ad-kind record the game asks for: which network serves each kind of ad.
struct AdTypeRecord {
    std::string bannerType = "admob";
    std::string instType = "admob";
    std::string videoadType = "unityads";
    std::string nativeadType = "imobile";
    std::string dialogadType = "imobile";
};

struct Config {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8787;
    std::string databasePath;
    std::vector<std::string> appIds = {"hoglet"};
    int64_t codeLifetimeSeconds = 30 * 24 * 3600;
    // Used and expired codes are remembered this long (so a late try hears "used" or "expired").
    int64_t purgeAfterSeconds = 7 * 24 * 3600;
    int throttleMaxFailures = 10;
    int64_t throttleWindowSeconds = 600;
    AdTypeRecord adType;
    std::string redirectUrl = "/otherapps.html";
    std::optional<std::string> otherAppsPageFile;  // served at /otherapps.html; built-in page if unset
    std::optional<std::string> secret;
    std::optional<std::string> secretFile;  // default: beside the database
    size_t maxRequestBytes = 8192;
    int threads = 0;  // worker threads for handlers; 0: number of cores - 1, at least 8
    // Uploads allowed per client address within the window, and the saves the store may hold at once.
    int uploadMaxPerWindow = 30;
    int64_t uploadWindowSeconds = 3600;
    int64_t maxStoredSaves = 1'000'000;
    // A request must arrive whole within this many seconds of its first byte.
    int64_t requestTimeoutSeconds = 10;
    int maxConnectionsPerAddress = 32;
    // Peers (addresses or CIDR ranges) whose X-Forwarded-For names the client.
    std::vector<std::string> trustedProxies;
    // When set, /metrics is served only on this address of its own.
    std::optional<std::string> metricsHost;
    int metricsPort = 0;
    std::optional<std::string> webRoot;    // the web build's folder, served as static files
    std::vector<std::string> corsOrigins;  // other origins whose pages may read the answers ("*": all)
    // Operating the HTTP front: whether each answer gets an access line, how long /healthz answers 503
    // after SIGTERM while requests are still served (a rolling restart), and a log file instead of
    // standard error (reopened on SIGHUP).
    bool accessLog = true;
    int64_t drainSeconds = 5;
    std::optional<std::string> logFile;
    // PostgreSQL: how long connecting and each statement may take before a request gets 503.
    int dbConnectTimeoutSeconds = 5;
    int dbStatementTimeoutSeconds = 5;

    // Reads a config file over the defaults. Throws ConfigError naming the key at fault.
    static Config fromFile(const std::string& path);
    // Applies a JSON text over this config (the file reader uses it; tests too).
    void applyJson(const std::string& jsonText);
    // Sets host and port from "HOST:PORT" or "[V6]:PORT". Throws ConfigError.
    void setListen(const std::string& address);
    void setMetricsListen(const std::string& address);
    // Splits "HOST:PORT" or "[V6]:PORT". Throws ConfigError.
    static std::pair<std::string, int> parseHostPort(const std::string& address);
    // Throws ConfigError when the settings cannot work together.
    void validate() const;
    // The database named on the command line (--db). When the config file names another, that is an
    // error naming both (a unit file's --db must not quietly replace the operator's choice).
    void setDatabaseFromCommandLine(const std::string& db);
    // How the stores reach the database (PostgreSQL's connections and time-outs).
    StoreOptions storeOptions() const;

    bool acceptsApp(const std::string& appId) const;
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace server
