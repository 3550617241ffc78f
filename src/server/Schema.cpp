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

// Version 3 (SQLite): the saves in the order they arrive, found through a separate, short index.
// Keyed by the hash itself, each upload went into a random leaf of the table and another of the expiry
// index (whose entries carried the 64-character hash), two pages of its own in every commit, each
// written to the log and again by the checkpoint. Now the row and its expiry entry go at the end, where
// the uploads of one commit share their pages, and only the code index takes a random leaf. That index
// holds the hash's first 16 hex digits (64 bits) and is unique on them, so it is a third of the size,
// its leaves are rewritten less often, and a full hash is unique too; an upload whose prefix is taken
// gets another code, as for a taken hash. The rows are copied over in their order of upload.
constexpr const char* kSqlite3 = R"sql(
CREATE TABLE transfers_by_arrival (
    id          INTEGER PRIMARY KEY,
    code_hash   TEXT NOT NULL,
    app         TEXT NOT NULL,
    user_id     TEXT NOT NULL,
    name        TEXT,
    date_text   TEXT,
    created_at  INTEGER NOT NULL,
    expires_at  INTEGER NOT NULL,
    consumed_at INTEGER
);
INSERT INTO transfers_by_arrival (code_hash, app, user_id, name, date_text, created_at, expires_at, consumed_at)
    SELECT code_hash, app, user_id, name, date_text, created_at, expires_at, consumed_at FROM transfers
    ORDER BY created_at, code_hash;
DROP TABLE transfers;
ALTER TABLE transfers_by_arrival RENAME TO transfers;
CREATE INDEX transfers_by_expiry ON transfers (expires_at);
CREATE UNIQUE INDEX transfers_by_code ON transfers (substr(code_hash, 1, 16));
)sql";

// PostgreSQL keeps its rows in arrival order already (a heap with the key in an index of its own).
constexpr const char* kPostgres3 = "SELECT 1";

}  // namespace

const std::vector<std::string>& Schema::steps(Dialect dialect) {
    static const std::vector<std::string> sqlite = {kSqlite1, kCommon2, kSqlite3};
    static const std::vector<std::string> postgres = {kPostgres1, kCommon2, kPostgres3};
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
