#pragma once
// One game per data folder: two processes writing one pet would each save over the other's moments.
// The lock is an flock on <data folder>/hoglet.lock held for the life of the process; the kernel
// drops it when the process ends in any way, so a crash never leaves the folder locked.
// A folder the game may not write to is locked all the same (the existing lock file, or the folder).
#include <filesystem>
#include <memory>
#include <string>

class DataFolderLock {
public:
    // Null with `error` set when another process holds the folder (naming its process id) or the
    // lock file cannot be opened.
    static std::unique_ptr<DataFolderLock> acquire(const std::filesystem::path& dataDir, std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};
