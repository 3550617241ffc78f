#pragma once
// The server's PostgreSQL database, shared by any number of server instances: a pool of libpq
// connections, statements prepared once per connection, transactions that are retried when the
// database reports a serialization failure (SQLSTATE 40001) or a deadlock, and the schema, created and
// migrated on open under an advisory lock (instances starting together take turns).
//
// A database that does not answer never holds a request for long: connecting gives up after the
// connect time-out, every statement after the statement time-out (the database cancels it; when the
// database itself is frozen the connection is dropped a moment later), and waiting for a free pooled
// connection after the same time. Those failures, and the database refusing work for a while
// (restarting, out of disk, too many connections), are StoreUnavailable. A pooled connection found
// broken (the database restarted since it was last used) is replaced, and the work run once more on a
// fresh one.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "server/StoreError.h"

struct pg_conn;
struct pg_result;

namespace server {

class PgError : public std::runtime_error {
public:
    // Server: the database answered with an error. Lost: the connection broke (or could not be made).
    // TimedOut: no answer within the time-out; the connection was dropped.
    enum class Kind { Server, Lost, TimedOut };
    PgError(const std::string& message, std::string sqlstate, Kind kind = Kind::Server)
        : std::runtime_error(message), sqlstate_(std::move(sqlstate)), kind_(kind) {}
    // The five-character SQLSTATE; empty when the failure was not the server's answer (lost connection).
    const std::string& sqlstate() const { return sqlstate_; }
    Kind kind() const { return kind_; }
    // Whether the database is away or refusing work for now, rather than the request being at fault.
    bool unavailable() const;

private:
    std::string sqlstate_;
    Kind kind_;
};

// A statement parameter: text, or SQL NULL.
using PgParam = std::optional<std::string>;
inline PgParam pgInt(int64_t value) {
    return std::to_string(value);
}

// The rows of one statement.
class PgResult {
public:
    explicit PgResult(pg_result* result) : result_(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int rows() const;
    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    int64_t integer(int row, int column) const;
    // Rows written by an INSERT, UPDATE or DELETE.
    int64_t affected() const;

private:
    pg_result* result_;
};

struct PgTimeouts {
    int connectSeconds = 5;
    int statementSeconds = 5;
};

class PgConnection {
public:
    explicit PgConnection(const std::string& url, PgTimeouts timeouts = {});
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one statement with $1, $2, ... parameters (prepared on its first use on this connection).
    PgResult exec(const std::string& sql, const std::vector<PgParam>& params = {});
    // Runs SQL text that may hold several statements and no parameters (schema, BEGIN, COMMIT).
    void run(const std::string& sql);
    // Whether it can be handed out again: open, outside a transaction, and (reading what the database
    // may have sent meanwhile, without waiting) not closed by the database.
    bool healthy();
    // The counter of stored saves this connection adds to (see PgTransferStore); claimed for the
    // connection's life when it can be, so connections rarely share one.
    int saveShard();
    // Statements wait at most this long before the database cancels them (0: no limit); for the
    // schema work at start and the hourly purge, which may rightly take longer than a request's.
    void setStatementTimeout(int seconds);
    // While this lives, statements on the connection may take up to `seconds`; then the usual limit
    // again. Inside a transaction both changes go with it (rolled back with it too).
    class LongerStatements {
    public:
        LongerStatements(PgConnection& connection, int seconds);
        ~LongerStatements();
        LongerStatements(const LongerStatements&) = delete;
        LongerStatements& operator=(const LongerStatements&) = delete;

    private:
        PgConnection& connection_;
        int before_;
    };

private:
    PgResult check(pg_result* result, std::string_view what);
    // Sends what libpq holds and collects the command's results, giving up at the deadline.
    pg_result* await(std::string_view what);
    [[noreturn]] void lost(std::string_view what, PgError::Kind kind, const std::string& why);

    pg_conn* conn_ = nullptr;
    std::string url_;  // redacted, for messages
    PgTimeouts timeouts_;
    int statementSeconds_;
    bool broken_ = false;  // timed out or found closed: dropped on release
    std::optional<int> shard_;
    std::unordered_map<std::string, std::string> prepared_;  // SQL text -> statement name
};

class PgDatabase {
public:
    // Connects (up to maxConnections at once, opened as needed) and creates or migrates the schema.
    // Throws PgError (StoreUnavailable when the database cannot be reached).
    PgDatabase(std::string url, size_t maxConnections, PgTimeouts timeouts = {});
    ~PgDatabase();
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    // Runs fn(PgConnection&) on a pooled connection. Should the connection turn out broken, fn runs
    // once more on a fresh one: it must be safe to repeat (a statement whose effect may already have
    // been committed has to recognise its own work).
    template <class F>
    auto withConnection(F&& fn) {
        return retried([&](Lease& lease) { return fn(*lease.connection); });
    }

    enum class Isolation { ReadCommitted, Serializable };
    // Runs fn(PgConnection&) inside a transaction and commits; a serialization failure or deadlock rolls
    // back and runs fn again (so fn must do nothing outside the database), any other error rolls back
    // and is thrown.
    template <class F>
    auto transaction(Isolation isolation, F&& fn) {
        return retried([&](Lease& lease) { return inTransaction(*lease.connection, isolation, fn); });
    }
    // The same on a connection the caller holds already.
    template <class F>
    static auto inTransaction(PgConnection& db, Isolation isolation, F&& fn) {
        for (int attempt = 1;; ++attempt) {
            try {
                db.run(isolation == Isolation::Serializable ? "BEGIN ISOLATION LEVEL SERIALIZABLE" : "BEGIN");
                if constexpr (std::is_void_v<decltype(fn(db))>) {
                    fn(db);
                    db.run("COMMIT");
                    return;
                } else {
                    auto result = fn(db);
                    db.run("COMMIT");
                    return result;
                }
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

    // The URL with any password replaced by "***", for the log.
    static std::string redacted(const std::string& url);
    static bool isUrl(const std::string& db);

private:
    static constexpr int kMaxAttempts = 20;

    struct Lease {
        // fresh: a new connection rather than one from the pool.
        explicit Lease(PgDatabase& database, bool fresh = false);
        ~Lease();
        PgDatabase& database;
        std::unique_ptr<PgConnection> connection;
        bool reused = false;  // taken from the pool rather than opened for this lease
    };

    // Runs fn(lease); when a connection from the pool turns out broken, once more on a fresh one. A
    // failure of the database's availability comes out as StoreUnavailable.
    template <class F>
    auto retried(F&& fn) {
        for (int attempt = 1;; ++attempt) {
            try {
                Lease lease(*this, attempt > 1);
                try {
                    return fn(lease);
                } catch (const PgError& e) {
                    if (e.kind() != PgError::Kind::Lost || !lease.reused || attempt > 1) throw;
                }
            } catch (const PgError& e) {
                if (e.unavailable()) throw StoreUnavailable(e.what(), e.sqlstate().rfind("53", 0) == 0);
                throw;
            }
        }
    }

    std::unique_ptr<PgConnection> acquire(bool fresh, bool& reused);
    void release(std::unique_ptr<PgConnection> connection);
    void migrate();
    static void rollback(PgConnection& connection);
    static bool retryable(const PgError& e);
    static void backOff(int attempt);

    const std::string url_;
    const size_t maxConnections_;
    const PgTimeouts timeouts_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    size_t open_ = 0;
};

}  // namespace server
