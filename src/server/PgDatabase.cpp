#include "server/PgDatabase.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "server/Schema.h"

namespace server {
namespace {

std::string sqlstateOf(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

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

PgConnection::PgConnection(const std::string& url) {
    conn_ = PQconnectdb(url.c_str());
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
        std::string message = conn_ ? trimmed(PQerrorMessage(conn_)) : "out of memory";
        PQfinish(conn_);
        throw PgError("cannot connect to PostgreSQL at " + PgDatabase::redacted(url) + ": " + message, "");
    }
    // Notices (e.g. "relation already exists, skipping") are not errors; keep them out of standard error.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
    PQfinish(conn_);
}

bool PgConnection::healthy() const {
    return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

PgResult PgConnection::check(PGresult* result, std::string_view what) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return PgResult(result);
    std::string message = trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
    if (message.empty()) message = trimmed(PQerrorMessage(conn_));
    std::string state = sqlstateOf(result);
    PQclear(result);
    throw PgError("PostgreSQL " + std::string(what) + ": " + message, state);
}

PgResult PgConnection::exec(const std::string& sql, const std::vector<PgParam>& params) {
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        std::string name = "s" + std::to_string(prepared_.size() + 1);
        check(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr), "prepare");
        found = prepared_.emplace(sql, std::move(name)).first;
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const PgParam& p : params) {
        values.push_back(p ? p->c_str() : nullptr);
        lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
    return check(PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(params.size()), values.data(),
                                lengths.data(), nullptr, 0),
                 "statement");
}

void PgConnection::run(const std::string& sql) {
    check(PQexec(conn_, sql.c_str()), "statement");
}

PgDatabase::Lease::Lease(PgDatabase& db) : database(db), connection(db.acquire()) {}

PgDatabase::Lease::~Lease() {
    database.release(std::move(connection));
}

PgDatabase::PgDatabase(std::string url, size_t maxConnections)
    : url_(std::move(url)), maxConnections_(std::max<size_t>(maxConnections, 1)) {
    migrate();
}

PgDatabase::~PgDatabase() = default;

std::unique_ptr<PgConnection> PgDatabase::acquire() {
    {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !idle_.empty() || open_ < maxConnections_; });
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
        ++open_;
    }
    try {
        return std::make_unique<PgConnection>(url_);
    } catch (...) {
        std::lock_guard lock(mutex_);
        --open_;
        available_.notify_one();
        throw;
    }
}

void PgDatabase::release(std::unique_ptr<PgConnection> connection) {
    std::lock_guard lock(mutex_);
    // A connection the server dropped, or one left inside a transaction, is not handed out again.
    if (connection && connection->healthy()) {
        idle_.push_back(std::move(connection));
    } else {
        --open_;
    }
    available_.notify_one();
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
    // Instances starting together may race to create the version table; the loser sees it exist.
    for (int attempt = 1;; ++attempt) {
        try {
            db.run(
                "CREATE TABLE IF NOT EXISTS schema_version (id INTEGER PRIMARY KEY, version INTEGER NOT "
                "NULL)");
            db.run("INSERT INTO schema_version (id, version) VALUES (1, 0) ON CONFLICT (id) DO NOTHING");
            break;
        } catch (const PgError& e) {
            const bool race = e.sqlstate() == "23505" || e.sqlstate() == "42P07";
            if (!(race || retryable(e)) || attempt >= kMaxAttempts) throw;
            backOff(attempt);
        }
    }
    // The row lock makes one instance migrate while the others wait and then find the work done.
    for (int attempt = 1;; ++attempt) {
        try {
            db.run("BEGIN");
            PgResult row = db.exec("SELECT version FROM schema_version WHERE id = 1 FOR UPDATE");
            const int found = static_cast<int>(row.integer(0, 0));
            Schema::checkNotNewer(found);
            const auto& steps = Schema::steps(Schema::Dialect::Postgres);
            for (int version = found + 1; version <= Schema::VERSION; ++version) db.run(steps[version - 1]);
            if (found < Schema::VERSION)
                db.exec("UPDATE schema_version SET version = $1 WHERE id = 1", {pgInt(Schema::VERSION)});
            db.run("COMMIT");
            return;
        } catch (const PgError& e) {
            rollback(db);
            if (!retryable(e) || attempt >= kMaxAttempts) throw;
            backOff(attempt);
        } catch (...) {
            rollback(db);
            throw;
        }
    }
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
