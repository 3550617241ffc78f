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

// Version 4: a restored save stays for 15 minutes for the device that restored it (`restored_by`, its
// user id), should its answer have been lost, found by the purge through `transfers_held`; and the
// saves that count against max_stored_saves are counted as they come and go, exactly, with whichever
// instance they pass through: each such row names the counter (`shard`) that counted it. SQLite keeps
// one counter; every upload is written under its write lock anyway.
constexpr const char* kSqlite4 = R"sql(
ALTER TABLE transfers ADD COLUMN restored_by TEXT;
ALTER TABLE transfers ADD COLUMN shard INTEGER;
UPDATE transfers SET shard = 0 WHERE date_text IS NOT NULL AND consumed_at IS NULL;
CREATE INDEX transfers_held ON transfers (consumed_at) WHERE consumed_at IS NOT NULL AND date_text IS NOT NULL;
CREATE TABLE save_shards (
    id    INTEGER PRIMARY KEY,
    quota INTEGER NOT NULL,
    used  INTEGER NOT NULL
);
INSERT INTO save_shards (id, quota, used) SELECT 0, COUNT(*), COUNT(*) FROM transfers WHERE shard = 0;
)sql";

// PostgreSQL: many counters, so that instances and connections counting at once do not wait for one
// another's commits: each connection adds to a counter of its own, within a quota it takes from
// save_budget (the sum of all quotas, never above max_stored_saves) some hundred at a time. Few
// counters share a page, so updating one does not hold up the others.
constexpr const char* kPostgres4 = R"sql(
ALTER TABLE transfers ADD COLUMN restored_by TEXT, ADD COLUMN shard INTEGER;
UPDATE transfers SET shard = 0 WHERE date_text IS NOT NULL AND consumed_at IS NULL;
CREATE INDEX transfers_held ON transfers (consumed_at) WHERE consumed_at IS NOT NULL AND date_text IS NOT NULL;
CREATE TABLE save_shards (
    id    INTEGER PRIMARY KEY,
    quota BIGINT NOT NULL,
    used  BIGINT NOT NULL
) WITH (fillfactor = 10);
INSERT INTO save_shards (id, quota, used) SELECT g, 0, 0 FROM generate_series(0, 1023) g;
UPDATE save_shards SET quota = n, used = n FROM (SELECT COUNT(*) AS n FROM transfers WHERE shard = 0) counted
    WHERE id = 0;
CREATE TABLE save_budget (
    id      INTEGER PRIMARY KEY CHECK (id = 1),
    granted BIGINT NOT NULL
);
INSERT INTO save_budget (id, granted) SELECT 1, SUM(quota) FROM save_shards;
)sql";

}  // namespace

const std::vector<std::string>& Schema::steps(Dialect dialect) {
    static const std::vector<std::string> sqlite = {kSqlite1, kCommon2, kSqlite3, kSqlite4};
    static const std::vector<std::string> postgres = {kPostgres1, kCommon2, kPostgres3, kPostgres4};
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
