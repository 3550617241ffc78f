#include "server/Schema.h"

namespace server {
namespace {

// Version 1: saves waiting for their restore, and the operator's notices.
constexpr const char* kSqlite1 = R"sql(
CREATE TABLE IF NOT EXISTS transfers (
    code_hash   TEXT PRIMARY KEY,
    app         TEXT NOT NULL,
    user_id     TEXT NOT NULL,
    name        TEXT,
    date_text   TEXT,
    created_at  INTEGER NOT NULL,
    expires_at  INTEGER NOT NULL,
    consumed_at INTEGER
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS transfers_by_expiry ON transfers (expires_at);
CREATE TABLE IF NOT EXISTS notices (
    position  INTEGER PRIMARY KEY AUTOINCREMENT,
    app       TEXT NOT NULL,
    lang      TEXT NOT NULL,
    id        TEXT NOT NULL,
    text      TEXT NOT NULL,
    link_url  TEXT NOT NULL DEFAULT '',
    image_url TEXT NOT NULL DEFAULT '',
    UNIQUE (app, lang, id)
);
)sql";

constexpr const char* kPostgres1 = R"sql(
CREATE TABLE transfers (
    code_hash   TEXT PRIMARY KEY,
    app         TEXT NOT NULL,
    user_id     TEXT NOT NULL,
    name        TEXT,
    date_text   TEXT,
    created_at  BIGINT NOT NULL,
    expires_at  BIGINT NOT NULL,
    consumed_at BIGINT
);
CREATE INDEX transfers_by_expiry ON transfers (expires_at);
CREATE TABLE notices (
    position  BIGSERIAL PRIMARY KEY,
    app       TEXT NOT NULL,
    lang      TEXT NOT NULL,
    id        TEXT NOT NULL,
    text      TEXT NOT NULL,
    link_url  TEXT NOT NULL DEFAULT '',
    image_url TEXT NOT NULL DEFAULT '',
    UNIQUE (app, lang, id)
);
)sql";

// Version 2: throttle counts shared by every instance, and the maintenance schedule that lets one
// instance at a time purge old codes. `events` counts attempts within the same second.
constexpr const char* kCommon2 = R"sql(
CREATE TABLE throttle_events (
    kind   TEXT NOT NULL,
    client TEXT NOT NULL,
    at     BIGINT NOT NULL,
    events INTEGER NOT NULL,
    PRIMARY KEY (kind, client, at)
);
CREATE INDEX throttle_events_by_time ON throttle_events (at);
CREATE TABLE maintenance (
    job    TEXT PRIMARY KEY,
    due_at BIGINT NOT NULL
);
INSERT INTO maintenance (job, due_at) VALUES ('purge', 0);
)sql";

}  // namespace

const std::vector<std::string>& Schema::steps(Dialect dialect) {
    static const std::vector<std::string> sqlite = {kSqlite1, kCommon2};
    static const std::vector<std::string> postgres = {kPostgres1, kCommon2};
    return dialect == Dialect::Sqlite ? sqlite : postgres;
}

void Schema::checkNotNewer(int found) {
    if (found > VERSION) {
        throw SchemaError("the database has schema version " + std::to_string(found) +
                          ", newer than this hoglet-server knows (" + std::to_string(VERSION) +
                          "); run a newer hoglet-server on it");
    }
}

}  // namespace server
