#pragma once
// The server's PostgreSQL database, shared by any number of server instances: a pool of libpq
// connections, statements prepared once per connection, transactions that are retried when the
// database reports a serialization failure (SQLSTATE 40001) or a deadlock, and the schema, created and
// migrated on open. Only plain tables, indexes and row locks are used, so databases that speak the
// PostgreSQL protocol and scale out serve as well.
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

struct pg_conn;
struct pg_result;

namespace server {

class PgError : public std::runtime_error {
public:
    PgError(const std::string& message, std::string sqlstate)
        : std::runtime_error(message), sqlstate_(std::move(sqlstate)) {}
    // The five-character SQLSTATE; empty when the failure was not the server's answer (lost connection).
    const std::string& sqlstate() const { return sqlstate_; }

private:
    std::string sqlstate_;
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

class PgConnection {
public:
    explicit PgConnection(const std::string& url);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one statement with $1, $2, ... parameters (prepared on its first use on this connection).
    PgResult exec(const std::string& sql, const std::vector<PgParam>& params = {});
    // Runs SQL text that may hold several statements and no parameters (schema, BEGIN, COMMIT).
    void run(const std::string& sql);
    bool healthy() const;

private:
    PgResult check(pg_result* result, std::string_view what);

    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> prepared_;  // SQL text -> statement name
};

class PgDatabase {
public:
    // Connects (up to maxConnections at once, opened as needed) and creates or migrates the schema.
    // Throws PgError.
    PgDatabase(std::string url, size_t maxConnections);
    ~PgDatabase();
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    // Runs fn(PgConnection&) on a pooled connection.
    template <class F>
    auto withConnection(F&& fn) {
        Lease lease(*this);
        return fn(*lease.connection);
    }

    enum class Isolation { ReadCommitted, Serializable };
    // Runs fn(PgConnection&) inside a transaction and commits; a serialization failure or deadlock rolls
    // back and runs fn again (so fn must do nothing outside the database), any other error rolls back
    // and is thrown.
    template <class F>
    auto transaction(Isolation isolation, F&& fn) {
        Lease lease(*this);
        for (int attempt = 1;; ++attempt) {
            try {
                lease.connection->run(
                    isolation == Isolation::Serializable ? "BEGIN ISOLATION LEVEL SERIALIZABLE" : "BEGIN");
                if constexpr (std::is_void_v<decltype(fn(*lease.connection))>) {
                    fn(*lease.connection);
                    lease.connection->run("COMMIT");
                    return;
                } else {
                    auto result = fn(*lease.connection);
                    lease.connection->run("COMMIT");
                    return result;
                }
            } catch (const PgError& e) {
                rollback(*lease.connection);
                if (!retryable(e) || attempt >= kMaxAttempts) throw;
                backOff(attempt);
            } catch (...) {
                rollback(*lease.connection);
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
        explicit Lease(PgDatabase& database);
        ~Lease();
        PgDatabase& database;
        std::unique_ptr<PgConnection> connection;
    };

    std::unique_ptr<PgConnection> acquire();
    void release(std::unique_ptr<PgConnection> connection);
    void migrate();
    static void rollback(PgConnection& connection);
    static bool retryable(const PgError& e);
    static void backOff(int attempt);

    const std::string url_;
    const size_t maxConnections_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    size_t open_ = 0;
};

}  // namespace server
