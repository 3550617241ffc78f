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
    enum class Status { Restored, Unknown, AlreadyUsed, Expired };
    Status status = Status::Unknown;
    std::string name;
    std::string dateText;
};

class TransferStore {
public:
    virtual ~TransferStore() = default;
    // Stores the upload durably before returning true; false (storing nothing) when the hash is taken.
    virtual bool insert(const TransferUpload& upload) = 0;
    // Hands out the save for a hash at most once: the first caller gets Restored and the save is gone;
    // every later caller, however close in time, gets AlreadyUsed. A code for another app is Unknown.
    virtual TransferRestore consume(const std::string& app, const std::string& codeHash, int64_t now) = 0;
    // Drops the saves of expired codes and forgets codes that ended before forgetBefore.
    virtual void purge(int64_t now, int64_t forgetBefore) = 0;
    // Claims the purge that is due by `now` for this caller and schedules the next one at nextDue. Of
    // all the servers on one database only one wins a given turn; false for the others, and while the
    // next turn is not yet due.
    virtual bool claimPurge(int64_t now, int64_t nextDue) = 0;
    // How many saves are held now (uploaded, neither restored nor cleared). Also the health check: it
    // throws when the store does not answer.
    virtual int64_t countSaves() = 0;
};

}  // namespace server
