#pragma once
// Where uploaded saves wait for their restore. The server needs only these few operations, so a
// database other than SQLite (PostgreSQL for a fleet of servers) is one more implementation of this.
// Implementations are safe to call from many threads at once.
#include <cstdint>
#include <string>

namespace server {

struct TransferUpload {
    std::string codeHash;  // keyed hash of the code; the code itself is never stored
    std::string app;
    std::string userId;
    std::string name;
    std::string dateText;
    int64_t createdAt = 0;  // Unix seconds
    int64_t expiresAt = 0;
};

struct TransferRestore {
    // Repeated: the device that restored the code moments ago asks again (its answer was lost) and
    // gets the same save once more.
    enum class Status { Restored, Unknown, AlreadyUsed, Expired, Repeated };
    Status status = Status::Unknown;
    std::string name;
    std::string dateText;
};

class TransferStore {
public:
    enum class Insert { Stored, Taken, Full };
    // After its restore a save stays this long for the device that took it (same code, same user id),
    // whose answer may never have arrived: a cut connection, an error after the commit, a server killed
    // in between. Nobody else can have it; afterwards it is cleared.
    static constexpr int64_t REPEAT_SECONDS = 15 * 60;

    virtual ~TransferStore() = default;
    // Stores the upload durably before returning Stored; Taken (storing nothing) when the hash is taken;
    // Full when the store already holds maxSaves saves (counted exactly, over every server on the
    // database: restored, cleared and expired-and-purged saves do not count).
    virtual Insert insert(const TransferUpload& upload, int64_t maxSaves) = 0;
    // Hands out the save for a hash at most once: the first caller gets Restored; every later caller,
    // however close in time, gets AlreadyUsed, except that the restoring device's own repeat (its
    // userId, not empty, within REPEAT_SECONDS) gets Repeated with the same save. A code for another
    // app is Unknown. Without a userId the save is cleared at once.
    virtual TransferRestore consume(const std::string& app, const std::string& codeHash,
                                    const std::string& userId, int64_t now) = 0;
    // Drops the saves of expired codes and of restores older than REPEAT_SECONDS, and forgets codes
    // that ended before forgetBefore.
    virtual void purge(int64_t now, int64_t forgetBefore) = 0;
    // Claims the purge that is due by `now` for this caller and schedules the next one at nextDue. Of
    // all the servers on one database only one wins a given turn; false for the others, and while the
    // next turn is not yet due.
    virtual bool claimPurge(int64_t now, int64_t nextDue) = 0;
    // How many saves count against the cap now (uploaded, neither restored nor cleared); cheap (a
    // counter kept with the saves, not a count of them). Throws when the store does not answer.
    virtual int64_t countSaves() = 0;
    // Writes a little (and keeps nothing of it) to learn whether the store can write now: throws with
    // the reason when it cannot (a full disk, a read-only or unreachable database).
    virtual void checkWritable() = 0;
};

}  // namespace server
