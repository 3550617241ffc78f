#pragma once
// The database schema both stores share, as numbered steps: step N takes a database from version N-1
// to N. Each database records its version in a one-row table `schema_version`; the server applies the
// steps it is missing on open and refuses a database newer than it knows (its tables may mean things
// this build would get wrong).
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

class SchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Schema {
    enum class Dialect { Sqlite, Postgres };
    static constexpr int VERSION = 4;
    // PostgreSQL: the counters of stored saves (table save_shards, rows 0 to this less one).
    static constexpr int PG_SAVE_SHARDS = 1024;
    // The SQL of each step, index 0 for version 1.
    static const std::vector<std::string>& steps(Dialect dialect);
    // Throws SchemaError when `found` is newer than this build; the message says what to do.
    static void checkNotNewer(int found);
};

}  // namespace server
