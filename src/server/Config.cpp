/*
 * Turns a JSON file and command-line values into the server's settings, checking each value and
 * refusing keys it does not know. fromFile() starts from the defaults and lets applyJson()
 * overwrite the keys that are present; the command-line setters come after it, and validate()
 * last, because it judges how settings fit together. applyJson() changes the object as it goes, so
 * after a ConfigError the object may be half updated and should be dropped. storeOptions() and
 * acceptsApp() then answer questions from the finished settings.
 */
#include "server/Config.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "server/AddressRange.h"

namespace server {
namespace {

using nlohmann::json;

bool isAppWord(const std::string& text) {
    // Spells out the ranges instead of using isalnum(), whose answer depends on the locale.
    // "pet_2" passes; "Pet", "pet-2" and an empty text do not.
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string stringAt(const json& object, const char* key) {
    // at() throws the JSON library's own exception, not a ConfigError, when the key is missing, so
    // callers make sure of the key first.
    const json& value = object.at(key);
    if (!value.is_string()) throw ConfigError(std::string("config key \"") + key + "\" must be a string");
    return value.get<std::string>();
}

int64_t positiveAt(const json& object, const char* key) {
    const json& value = object.at(key);
    // A number written 3.0 is not an integer to the JSON library and is refused, as are 0 and
    // negatives. A value from 2^63 up to 2^64 - 1 turns negative in the conversion and is refused
    // with them.
    if (!value.is_number_integer() || value.get<int64_t>() <= 0) {
        throw ConfigError(std::string("config key \"") + key + "\" must be a positive integer");
    }
    return value.get<int64_t>();
}

}  // namespace

Config Config::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ConfigError("cannot read config file " + path);
    std::stringstream text;
    text << in.rdbuf();
    Config config;
    config.applyJson(text.str());
    return config;
}

void Config::applyJson(const std::string& jsonText) {
    // The false turns off the parser's exceptions; bad JSON comes back as a discarded value, so it
    // ends in the same ConfigError as a file holding, say, an array.
    json root = json::parse(jsonText, nullptr, false);
    if (root.is_discarded() || !root.is_object()) throw ConfigError("the config file is not a JSON object");
    // A new setting has to be listed here as well as read below, or the loop rejects it. The loop
    // is there because a misspelt key would otherwise leave its setting at the default without a
    // word.
    static const std::vector<std::string> known = {"listen",
                                                   "db",
                                                   "app_ids",
                                                   "code_lifetime_seconds",
                                                   "purge_after_seconds",
                                                   "throttle",
                                                   "ad_type",
                                                   "redirect_url",
                                                   "other_apps_page",
                                                   "secret",
                                                   "secret_file",
                                                   "max_request_bytes",
                                                   "threads",
                                                   "upload_throttle",
                                                   "max_stored_saves",
                                                   "request_timeout_seconds",
                                                   "max_connections_per_address",
                                                   "trusted_proxies",
                                                   "metrics_listen",
                                                   "web_root",
                                                   "cors_origins",
                                                   "access_log",
                                                   "drain_seconds",
                                                   "log_file",
                                                   "db_connect_timeout_seconds",
                                                   "db_statement_timeout_seconds"};
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
            throw ConfigError("unknown config key \"" + it.key() + "\"");
        }
    }
    if (root.contains("listen")) setListen(stringAt(root, "listen"));
    if (root.contains("db")) databasePath = stringAt(root, "db");
    if (root.contains("app_ids")) {
        const json& ids = root["app_ids"];
        if (!ids.is_array() || ids.empty())
            throw ConfigError("config key \"app_ids\" must be a non-empty array");
        // The list replaces the ids set before instead of adding to them. An empty array was
        // refused above, as it would leave acceptsApp() with nothing to accept.
        appIds.clear();
        for (const json& id : ids) {
            if (!id.is_string() || !isAppWord(id.get<std::string>())) {
                throw ConfigError("config key \"app_ids\": each id must be a lower-case word");
            }
            appIds.push_back(id.get<std::string>());
        }
    }
    if (root.contains("code_lifetime_seconds"))
        codeLifetimeSeconds = positiveAt(root, "code_lifetime_seconds");
    if (root.contains("purge_after_seconds")) purgeAfterSeconds = positiveAt(root, "purge_after_seconds");
    if (root.contains("throttle")) {
        const json& t = root["throttle"];
        if (!t.is_object()) throw ConfigError("config key \"throttle\" must be an object");
        // Nested objects get their own check for unknown keys, as the one above sees only the top
        // level. Either of the two keys may be left out and its setting then keeps its value.
        for (auto it = t.begin(); it != t.end(); ++it) {
            if (it.key() != "max_failures" && it.key() != "window_seconds") {
                throw ConfigError("unknown config key \"throttle." + it.key() + "\"");
            }
        }
        if (t.contains("max_failures")) throttleMaxFailures = static_cast<int>(positiveAt(t, "max_failures"));
        if (t.contains("window_seconds")) throttleWindowSeconds = positiveAt(t, "window_seconds");
    }
    if (root.contains("ad_type")) {
        const json& a = root["ad_type"];
        if (!a.is_object()) throw ConfigError("config key \"ad_type\" must be an object");
        // Ties each JSON key to the member it fills, so one table serves both the check for
        // unknown keys and the assignment. Only keys present in the file are written. A new ad
        // type needs a line here.
        std::pair<const char*, std::string*> fields[] = {{"banner_type", &adType.bannerType},
                                                         {"inst_type", &adType.instType},
                                                         {"videoad_type", &adType.videoadType},
                                                         {"nativead_type", &adType.nativeadType},
                                                         {"dialogad_type", &adType.dialogadType}};
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto match = std::find_if(std::begin(fields), std::end(fields),
                                      [&](const auto& f) { return it.key() == f.first; });
            if (match == std::end(fields))
                throw ConfigError("unknown config key \"ad_type." + it.key() + "\"");
            *match->second = stringAt(a, match->first);
        }
    }
    if (root.contains("redirect_url")) {
        redirectUrl = stringAt(root, "redirect_url");
        // A carriage return or line feed would carry the address onto a second line, so both are
        // refused along with an empty text.
        if (redirectUrl.empty() || redirectUrl.find_first_of("\r\n") != std::string::npos) {
            throw ConfigError("config key \"redirect_url\" must be a non-empty one-line address");
        }
    }
    if (root.contains("other_apps_page")) otherAppsPageFile = stringAt(root, "other_apps_page");
    if (root.contains("secret")) secret = stringAt(root, "secret");
    if (root.contains("secret_file")) secretFile = stringAt(root, "secret_file");
    if (root.contains("max_request_bytes")) {
        maxRequestBytes = static_cast<size_t>(positiveAt(root, "max_request_bytes"));
    }
    if (root.contains("threads")) threads = static_cast<int>(positiveAt(root, "threads"));
    if (root.contains("upload_throttle")) {
        const json& t = root["upload_throttle"];
        if (!t.is_object()) throw ConfigError("config key \"upload_throttle\" must be an object");
        for (auto it = t.begin(); it != t.end(); ++it) {
            if (it.key() != "max_uploads" && it.key() != "window_seconds") {
                throw ConfigError("unknown config key \"upload_throttle." + it.key() + "\"");
            }
        }
        if (t.contains("max_uploads")) uploadMaxPerWindow = static_cast<int>(positiveAt(t, "max_uploads"));
        if (t.contains("window_seconds")) uploadWindowSeconds = positiveAt(t, "window_seconds");
    }
    if (root.contains("max_stored_saves")) maxStoredSaves = positiveAt(root, "max_stored_saves");
    if (root.contains("request_timeout_seconds")) {
        requestTimeoutSeconds = positiveAt(root, "request_timeout_seconds");
    }
    if (root.contains("max_connections_per_address")) {
        maxConnectionsPerAddress = static_cast<int>(positiveAt(root, "max_connections_per_address"));
    }
    if (root.contains("trusted_proxies")) {
        const json& list = root["trusted_proxies"];
        if (!list.is_array()) throw ConfigError("config key \"trusted_proxies\" must be an array");
        // Unlike app_ids, an empty array is accepted here and leaves no trusted proxies.
        trustedProxies.clear();
        for (const json& entry : list) {
            // Parsed only to reject bad entries at load time; the range is dropped and the text is
            // what gets stored.
            if (!entry.is_string() || !AddressRange::parse(entry.get<std::string>())) {
                throw ConfigError(
                    "config key \"trusted_proxies\": each entry must be an IP address or CIDR range");
            }
            trustedProxies.push_back(entry.get<std::string>());
        }
    }
    if (root.contains("db_connect_timeout_seconds")) {
        // Capped at one day, 86400 seconds, while still 64 bits wide, so the narrowing to int
        // cannot overflow; a larger value is lowered, not refused.
        dbConnectTimeoutSeconds =
            static_cast<int>(std::min<int64_t>(positiveAt(root, "db_connect_timeout_seconds"), 24 * 3600));
    }
    if (root.contains("db_statement_timeout_seconds")) {
        dbStatementTimeoutSeconds =
            static_cast<int>(std::min<int64_t>(positiveAt(root, "db_statement_timeout_seconds"), 24 * 3600));
    }
    if (root.contains("metrics_listen")) setMetricsListen(stringAt(root, "metrics_listen"));
    if (root.contains("access_log")) {
        if (!root["access_log"].is_boolean())
            throw ConfigError("config key \"access_log\" must be true or false");
        accessLog = root["access_log"].get<bool>();
    }
    if (root.contains("drain_seconds")) {
        const json& value = root["drain_seconds"];
        // 0 is valid here, which is why positiveAt() is not used.
        if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 3600)
            throw ConfigError("config key \"drain_seconds\" must be an integer from 0 to 3600");
        drainSeconds = value.get<int64_t>();
    }
    if (root.contains("log_file")) logFile = stringAt(root, "log_file");
    if (root.contains("web_root")) webRoot = stringAt(root, "web_root");
    if (root.contains("cors_origins")) {
        const json& origins = root["cors_origins"];
        if (!origins.is_array()) throw ConfigError("config key \"cors_origins\" must be an array");
        corsOrigins.clear();
        for (const auto& origin : origins) {
            // An origin is "*" or scheme://host[:port], nothing after it; it goes into a header.
            bool valid = origin.is_string() &&
                         (origin.get<std::string>() == "*" ||
                          ((origin.get<std::string>().rfind("http://", 0) == 0 ||
                            origin.get<std::string>().rfind("https://", 0) == 0) &&
                           origin.get<std::string>().find_first_of("/\r\n ", 8) == std::string::npos));
            if (!valid)
                throw ConfigError(
                    "config key \"cors_origins\": each entry must be \"*\" or an origin such as "
                    "\"https://example.com\"");
            corsOrigins.push_back(origin.get<std::string>());
        }
    }
}

void Config::setMetricsListen(const std::string& address) {
    auto [host, port] = parseHostPort(address);
    metricsHost = host;
    metricsPort = port;
}

void Config::setListen(const std::string& address) {
    std::tie(listenHost, listenPort) = parseHostPort(address);
}

// Splits at the colon before the port. "[::1]:8080" has "]:" at index 4, so the host is the 3
// characters from index 1, "::1", and the port starts at index 6. Without brackets the last colon
// counts, so "localhost:8080" gives "localhost" and 8080. The metrics address goes through here
// too, so its errors also speak of the listen address.
std::pair<std::string, int> Config::parseHostPort(const std::string& address) {
    std::string host;
    std::string port;
    if (!address.empty() && address.front() == '[') {
        auto close = address.find("]:");
        if (close == std::string::npos) throw ConfigError("listen address must be HOST:PORT: " + address);
        host = address.substr(1, close - 1);
        port = address.substr(close + 2);
    } else {
        auto colon = address.rfind(':');
        if (colon == std::string::npos || colon == 0) {
            throw ConfigError("listen address must be HOST:PORT: " + address);
        }
        host = address.substr(0, colon);
        port = address.substr(colon + 1);
    }
    int value = -1;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars skips no spaces and takes no plus sign, and the end check refuses trailing text
    // such as "80a". An empty port, or a number too large for an int, gives an error code. The
    // host is tested here for both forms, which catches "[]:80".
    if (ec != std::errc{} || end != port.data() + port.size() || value < 0 || value > 65535 || host.empty()) {
        throw ConfigError("listen address must be HOST:PORT with a port from 0 to 65535: " + address);
    }
    return {host, value};
}

void Config::validate() const {
    if (databasePath.empty()) throw ConfigError("no database: give --db PATH or \"db\" in the config file");
    if (secret && secretFile) throw ConfigError("give either \"secret\" or \"secret_file\", not both");
    // Instances sharing a database must share the key; there is no file beside a database URL to hold it.
    if (ServerStores::isPostgres(databasePath) && !secret && !secretFile)
        throw ConfigError(
            "a PostgreSQL database needs \"secret_file\" (or \"secret\") in the config file, the same for "
            "every instance");
    // Counts bytes, and applies only to a secret written in the config file; the contents of
    // secret_file are not looked at here.
    if (secret && secret->size() < 32)
        throw ConfigError("config key \"secret\" must be at least 32 characters");
    if (maxRequestBytes < 256) throw ConfigError("config key \"max_request_bytes\" must be at least 256");
    // Two listeners cannot share one address and port. Port 0 is exempt, since the system then
    // picks a free port for each.
    if (metricsHost && *metricsHost == listenHost && metricsPort == listenPort && listenPort != 0) {
        throw ConfigError("\"metrics_listen\" must differ from \"listen\"");
    }
}

namespace {

// Two spellings of one database: the same URL, or paths to the same file.
bool sameDatabase(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // Database URLs are compared as text only, by the line above; a URL and a file path never
    // count as the same database.
    if (ServerStores::isPostgres(a) || ServerStores::isPostgres(b)) return false;
    std::error_code error;
    auto canonical = [&](const std::string& path) {
        // Made absolute, then freed of links and ".." parts; weakly_canonical allows the file not
        // to exist yet. With an ordinary folder "data", "data/../pets.db" and "pets.db" count as
        // one file.
        return std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    };
    return canonical(a) == canonical(b) && !error;
}

}  // namespace

// Belongs after the config file has been applied: applyJson() would overwrite the path without
// comparing.
void Config::setDatabaseFromCommandLine(const std::string& db) {
    if (!databasePath.empty() && !sameDatabase(databasePath, db)) {
        throw ConfigError("--db " + ServerStores::describe(db) + " differs from \"db\" in the config file (" +
                          ServerStores::describe(databasePath) + "); name the database in one place only");
    }
    // Reached when the file names no database or the same one; the command line's spelling is then
    // the one kept.
    databasePath = db;
}

StoreOptions Config::storeOptions() const {
    // Eight threads give at most eight connections; when no positive thread count is set, 16 is
    // used.
    StoreOptions options;
    // A PostgreSQL connection per worker thread at most (each request holds one while it runs).
    options.connections = threads > 0 ? static_cast<size_t>(threads) : 16;
    options.connectTimeoutSeconds = dbConnectTimeoutSeconds;
    options.statementTimeoutSeconds = dbStatementTimeoutSeconds;
    return options;
}

bool Config::acceptsApp(const std::string& appId) const {
    // An exact match, case included, against ids that isAppWord() has checked if they came from
    // the file.
    return std::find(appIds.begin(), appIds.end(), appId) != appIds.end();
}

}  // namespace server
