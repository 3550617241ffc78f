#include "app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const fs::path& dataDir, std::string& error) {
    fs::path file = dataDir / "hoglet.lock";
    // Close on exec: a browser or notify-send started by the game must not inherit (and so keep) it.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    bool writable = fd >= 0;
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
        // A folder the game may not write to (mounted read-only, its rights taken away): the game
        // still starts, shows the pet it can read and tells the player it cannot be saved. flock
        // needs no write access, so the lock file from an earlier run still locks; where there is
        // none, the folder itself is locked.
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) fd = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        error = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        std::string holder;
        if (err == EWOULDBLOCK) {
            char buf[32] = {};
            ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
            if (n > 0) holder = std::string(buf, static_cast<size_t>(n));
            while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
            error = "another hoglet is already running on the data folder " + dataDir.string() +
                    (holder.empty() ? std::string() : " (process " + holder + ")") +
                    "; close it first, or give this one its own --data-dir";
        } else {
            error = "cannot lock " + file.string() + ": " + std::strerror(err);
        }
        ::close(fd);
        return nullptr;
    }
    // The holder's process id, for the message a second start shows.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (writable && ::ftruncate(fd, 0) == 0) {
        ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
        (void)written;  // only informative; the lock itself is what counts
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    ::close(fd_);
}
