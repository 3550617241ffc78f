#include "server/PgDatabase.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <thread>

#include "server/Schema.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// How long past its statement time-out a statement is waited for. The database cancels it at the
// time-out and answers with an error at once; only a database that cannot even do that (its process
// stopped, its machine gone) is given up on here.
constexpr auto kGrace = std::chrono::seconds(1);

// Advisory lock keys: one for the schema work of instances starting together, and a class of
// two-number keys for the counters of stored saves a connection holds for itself.
constexpr const char* kSchemaLock = "7809304738410196037";  // "hoglet-s" as a number
constexpr const char* kShardLockClass = "1752131436";       // "hogl"
// A connection tries this many counters before it shares one (there are far more counters than
// connections, so that is rare).
constexpr int kShardTries = 8;

std::string sqlstateOf(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

bool PgError::unavailable() const {
    if (kind_ != Kind::Server) return true;
    // 08: connection exceptions; 53: out of disk, memory or connections; 57014: a statement cancelled
    // (our time-out, or an operator's cancel); 57P01-57P05: the database shutting down, restarting or
    // starting up; 55P03: a lock not free in time; 25006: a read-only database (a standby, as during
    // a failover, or one an operator made read-only).
    return startsWith(sqlstate_, "08") || startsWith(sqlstate_, "53") || sqlstate_ == "57014" ||
           startsWith(sqlstate_, "57P") || sqlstate_ == "55P03" || sqlstate_ == "25006";
}

PgResult::~PgResult() {
    PQclear(result_);
}

int PgResult::rows() const {
    return PQntuples(result_);
}

bool PgResult::isNull(int row, int column) const {
    return PQgetisnull(result_, row, column) != 0;
}

std::string PgResult::text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<size_t>(PQgetlength(result_, row, column)));
}

int64_t PgResult::integer(int row, int column) const {
    return isNull(row, column) ? 0 : std::stoll(text(row, column));
}

int64_t PgResult::affected() const {
    const char* count = PQcmdTuples(result_);
    return count && *count ? std::stoll(count) : 0;
}

PgConnection::PgConnection(const std::string& url, PgTimeouts timeouts)
    : url_(PgDatabase::redacted(url)), timeouts_(timeouts), statementSeconds_(timeouts.statementSeconds) {
    // Ours first: a connect_timeout or application_name in the URL, which comes after, wins.
    const std::string connectTimeout = std::to_string(std::max(timeouts.connectSeconds, 1));
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {connectTimeout.c_str(), "hoglet-server", url.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
        std::string message = conn_ ? trimmed(PQerrorMessage(conn_)) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        throw PgError("cannot connect to PostgreSQL at " + url_ + ": " + message, "", PgError::Kind::Lost);
    }
    // Notices (e.g. "relation already exists, skipping") are not errors; keep them out of standard error.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    // Every wait for the database goes through await(), which has a deadline.
    PQsetnonblocking(conn_, 1);
    try {
        setStatementTimeout(timeouts.statementSeconds);
    } catch (...) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PgConnection::~PgConnection() {
    PQfinish(conn_);
}

void PgConnection::setStatementTimeout(int seconds) {
    run("SET statement_timeout = " + std::to_string(std::max(seconds, 0) * 1000));
    statementSeconds_ = std::max(seconds, 0);
}

PgConnection::LongerStatements::LongerStatements(PgConnection& connection, int seconds)
    : connection_(connection), before_(connection.statementSeconds_) {
    connection_.setStatementTimeout(seconds);
}

PgConnection::LongerStatements::~LongerStatements() {
    try {
        connection_.setStatementTimeout(before_);
    } catch (const PgError&) {
        // An aborted transaction takes the longer setting back with it; a lost connection is dropped.
        connection_.statementSeconds_ = before_;
    }
}

bool PgConnection::healthy() {
    if (broken_ || PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) != PQTRANS_IDLE)
        return false;
    // An idle connection is sent nothing. Anything to read (the database's goodbye when it shut down or
    // restarted, or its end of the connection) means it is no longer usable.
    pollfd pending{PQsocket(conn_), POLLIN, 0};
    return ::poll(&pending, 1, 0) == 0;
}

void PgConnection::lost(std::string_view what, PgError::Kind kind, const std::string& why) {
    broken_ = true;  // never handed out again
    throw PgError("PostgreSQL " + std::string(what) + ": " + why, "", kind);
}

pg_result* PgConnection::await(std::string_view what) {
    const bool limited = statementSeconds_ > 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(statementSeconds_) + kGrace;
    // Waits until the socket is ready for `events`; false at the deadline.
    auto wait = [&](short events) {
        while (true) {
            int timeout = -1;
            if (limited) {
                auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) return false;
                timeout = static_cast<int>(std::min<int64_t>(left, 60'000));
            }
            pollfd ready{PQsocket(conn_), events, 0};
            const int rc = ::poll(&ready, 1, timeout);
            if (rc > 0 || (rc < 0 && errno != EINTR)) return true;  // libpq sees any socket error itself
        }
    };
    const std::string noAnswer = "no answer within " + std::to_string(statementSeconds_) + " s";
    while (true) {
        const int flushed = PQflush(conn_);
        if (flushed == 0) break;
        if (flushed < 0) lost(what, PgError::Kind::Lost, trimmed(PQerrorMessage(conn_)));
        if (!wait(POLLIN | POLLOUT)) lost(what, PgError::Kind::TimedOut, noAnswer);
        if (!PQconsumeInput(conn_)) lost(what, PgError::Kind::Lost, trimmed(PQerrorMessage(conn_)));
    }
    // The first error, else the last result (as PQexec answers).
    pg_result* kept = nullptr;
    auto isError = [](pg_result* r) {
        ExecStatusType s = PQresultStatus(r);
        return s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_EMPTY_QUERY;
    };
    while (true) {
        while (PQisBusy(conn_)) {
            if (!wait(POLLIN)) {
                PQclear(kept);
                lost(what, PgError::Kind::TimedOut, noAnswer);
            }
            if (!PQconsumeInput(conn_)) {
                PQclear(kept);
                lost(what, PgError::Kind::Lost, trimmed(PQerrorMessage(conn_)));
            }
        }
        pg_result* result = PQgetResult(conn_);
        if (result == nullptr) break;
        if (kept != nullptr && isError(kept)) {
            PQclear(result);
        } else {
            PQclear(kept);
            kept = result;
        }
    }
    return kept;
}

PgResult PgConnection::check(PGresult* result, std::string_view what) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return PgResult(result);
    std::string message = trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
    if (message.empty()) message = trimmed(PQerrorMessage(conn_));
    std::string state = sqlstateOf(result);
    PQclear(result);
    // The database may end the connection along with the error (shutting down, a terminated backend).
    const bool gone = PQstatus(conn_) != CONNECTION_OK;
    if (gone) broken_ = true;
    throw PgError("PostgreSQL " + std::string(what) + ": " + message, state,
                  gone ? PgError::Kind::Lost : PgError::Kind::Server);
}

PgResult PgConnection::exec(const std::string& sql, const std::vector<PgParam>& params) {
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        std::string name = "s" + std::to_string(prepared_.size() + 1);
        if (!PQsendPrepare(conn_, name.c_str(), sql.c_str(), 0, nullptr))
            lost("prepare", PgError::Kind::Lost, trimmed(PQerrorMessage(conn_)));
        check(await("prepare"), "prepare");
        found = prepared_.emplace(sql, std::move(name)).first;
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const PgParam& p : params) {
        values.push_back(p ? p->c_str() : nullptr);
        lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
    if (!PQsendQueryPrepared(conn_, found->second.c_str(), static_cast<int>(params.size()), values.data(),
                             lengths.data(), nullptr, 0))
        lost("statement", PgError::Kind::Lost, trimmed(PQerrorMessage(conn_)));
    return check(await("statement"), "statement");
}

void PgConnection::run(const std::string& sql) {
    if (!PQsendQuery(conn_, sql.c_str()))
        lost("statement", PgError::Kind::Lost, trimmed(PQerrorMessage(conn_)));
    check(await("statement"), "statement");
}

int PgConnection::saveShard() {
    if (!shard_) {
        thread_local std::minstd_rand random(std::random_device{}());
        std::uniform_int_distribution<int> any(0, Schema::PG_SAVE_SHARDS - 1);
        int chosen = 0;
        for (int tries = 0; tries < kShardTries; ++tries) {
            chosen = any(random);
            // Held until the connection closes (also when the process is killed).
            PgResult held =
                exec(std::string("SELECT pg_try_advisory_lock(") + kShardLockClass + ", $1::integer)",
                     {std::to_string(chosen)});
            if (held.text(0, 0) == "t") break;
        }
        shard_ = chosen;
    }
    return *shard_;
}

PgDatabase::Lease::Lease(PgDatabase& db, bool fresh) : database(db) {
    connection = db.acquire(fresh, reused);
}

PgDatabase::Lease::~Lease() {
    database.release(std::move(connection));
}

PgDatabase::PgDatabase(std::string url, size_t maxConnections, PgTimeouts timeouts)
    : url_(std::move(url)), maxConnections_(std::max<size_t>(maxConnections, 1)), timeouts_(timeouts) {
    migrate();
}

PgDatabase::~PgDatabase() = default;

std::unique_ptr<PgConnection> PgDatabase::acquire(bool fresh, bool& reused) {
    std::vector<std::unique_ptr<PgConnection>> dropped;  // closed outside the lock
    {
        std::unique_lock lock(mutex_);
        // A request waits for a free connection no longer than for a statement.
        const Clock::time_point deadline =
            Clock::now() + std::chrono::seconds(std::max(timeouts_.statementSeconds, 1)) + kGrace;
        while (true) {
            while (!fresh && !idle_.empty()) {
                auto connection = std::move(idle_.back());
                idle_.pop_back();
                if (connection->healthy()) {
                    reused = true;
                    return connection;
                }
                dropped.push_back(std::move(connection));
                --open_;
            }
            if (open_ < maxConnections_) break;
            if (fresh && !idle_.empty()) {
                // Its place goes to the fresh one.
                dropped.push_back(std::move(idle_.back()));
                idle_.pop_back();
                --open_;
                break;
            }
            if (available_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
                open_ >= maxConnections_) {
                throw PgError("no database connection came free within " +
                                  std::to_string(timeouts_.statementSeconds) + " s (all " +
                                  std::to_string(maxConnections_) + " busy)",
                              "", PgError::Kind::TimedOut);
            }
        }
        ++open_;
    }
    dropped.clear();
    try {
        reused = false;
        return std::make_unique<PgConnection>(url_, timeouts_);
    } catch (...) {
        std::lock_guard lock(mutex_);
        --open_;
        available_.notify_one();
        throw;
    }
}

void PgDatabase::release(std::unique_ptr<PgConnection> connection) {
    std::unique_ptr<PgConnection> dropped;
    {
        std::lock_guard lock(mutex_);
        // A connection the server dropped, one that timed out, or one left inside a transaction is not
        // handed out again.
        if (connection && connection->healthy()) {
            idle_.push_back(std::move(connection));
        } else {
            dropped = std::move(connection);
            --open_;
        }
        available_.notify_one();
    }
}

void PgDatabase::rollback(PgConnection& connection) {
    try {
        connection.run("ROLLBACK");
    } catch (const PgError&) {
        // the connection is gone; release() drops it
    }
}

bool PgDatabase::retryable(const PgError& e) {
    return e.sqlstate() == "40001" || e.sqlstate() == "40P01";
}

void PgDatabase::backOff(int attempt) {
    thread_local std::minstd_rand random(std::random_device{}());
    const int most = std::min(1 << std::min(attempt, 8), 200);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(1, most)(random)));
}

void PgDatabase::migrate() {
    Lease lease(*this);
    PgConnection& db = *lease.connection;
    // Creating or migrating tables may rightly take longer than a request's statement, and so may
    // waiting for another instance's turn.
    db.setStatementTimeout(0);
    // A current schema needs no write (so an instance also starts on a read-only database, a standby
    // during a failover, and serves what it can).
    try {
        PgResult current = db.exec("SELECT version FROM schema_version WHERE id = 1");
        if (current.rows() == 1) {
            Schema::checkNotNewer(static_cast<int>(current.integer(0, 0)));
            if (current.integer(0, 0) == Schema::VERSION) {
                db.setStatementTimeout(timeouts_.statementSeconds);
                return;
            }
        }
    } catch (const PgError& e) {
        if (e.sqlstate() != "42P01") throw;  // anything but "no such table": a new database
    }
    for (int attempt = 1;; ++attempt) {
        try {
            db.run("BEGIN");
            // Instances starting together take turns: each waits here until the one before it has
            // committed, and then finds the tables made and the version current.
            db.run(std::string("SELECT pg_advisory_xact_lock(") + kSchemaLock + ")");
            db.run(
                "CREATE TABLE IF NOT EXISTS schema_version (id INTEGER PRIMARY KEY, version INTEGER NOT "
                "NULL)");
            db.run("INSERT INTO schema_version (id, version) VALUES (1, 0) ON CONFLICT (id) DO NOTHING");
            PgResult row = db.exec("SELECT version FROM schema_version WHERE id = 1 FOR UPDATE");
            const int found = static_cast<int>(row.integer(0, 0));
            Schema::checkNotNewer(found);
            const auto& steps = Schema::steps(Schema::Dialect::Postgres);
            for (int version = found + 1; version <= Schema::VERSION; ++version) db.run(steps[version - 1]);
            if (found < Schema::VERSION)
                db.exec("UPDATE schema_version SET version = $1 WHERE id = 1", {pgInt(Schema::VERSION)});
            db.run("COMMIT");
            break;
        } catch (const PgError& e) {
            rollback(db);
            if (!retryable(e) || attempt >= kMaxAttempts) throw;
            backOff(attempt);
        } catch (...) {
            rollback(db);
            throw;
        }
    }
    db.setStatementTimeout(timeouts_.statementSeconds);
}

bool PgDatabase::isUrl(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::string PgDatabase::redacted(const std::string& url) {
    // postgresql://user:password@host/... and ...?password=... both hide the password.
    std::string out = url;
    const size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        const size_t start = scheme + 3;
        const size_t at = out.find('@', start);
        const size_t slash = out.find('/', start);
        if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
            const size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
        }
    }
    for (size_t key = out.find("password="); key != std::string::npos; key = out.find("password=", key + 1)) {
        const size_t begin = key + 9;
        const size_t end = out.find('&', begin);
        out.replace(begin, (end == std::string::npos ? out.size() : end) - begin, "***");
    }
    return out;
}

}  // namespace server
