/*
 * Gives the test process a mount namespace of its own and mounts file systems inside it. Both
 * factories call privateMounts first and hand back a Mount that unmounts its target when
 * destroyed, or null with the reason in why. fillUp works on any folder and needs no mount.
 */
#include "support/Mounts.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace fs = std::filesystem;

namespace testmount {

bool privateMounts(std::string& why) {
    // Kept for the whole process: unshare is tried once, and later calls repeat the first outcome
    // and its text.
    static int entered = -1;  // -1: not tried yet
    static std::string failure;
    if (entered < 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            failure = std::string("cannot make a mount namespace of the test's own (needs root): ") +
                      std::strerror(errno);
            entered = 0;
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            // Without this, mounts made here would still reach the machine's own namespace.
            failure = std::string("cannot make the test's mounts private: ") + std::strerror(errno);
            entered = 0;
        } else {
            entered = 1;
        }
    }
    why = failure;
    return entered == 1;
}

// MNT_DETACH takes the mount out of the tree at once, even while files on it are still open.
Mount::~Mount() {
    ::umount2(target_.c_str(), MNT_DETACH);
}

std::unique_ptr<Mount> Mount::tmpfs(const fs::path& target, size_t bytes, std::string& why) {
    if (!privateMounts(why)) return nullptr;
    // The error is not looked at: a target that could not be made shows up as a failed mount
    // below.
    std::error_code ec;
    fs::create_directories(target, ec);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", target.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why = "cannot mount a tmpfs at " + target.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<Mount>(new Mount(target));
}

std::unique_ptr<Mount> Mount::readOnlyView(const fs::path& source, const fs::path& target, std::string& why) {
    if (!privateMounts(why)) return nullptr;
    std::error_code ec;
    fs::create_directories(target, ec);
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why = "cannot bind " + source.string() + " at " + target.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    // Owned before the remount, so a failure there also unmounts the bind mount, which is still
    // writable.
    std::unique_ptr<Mount> view(new Mount(target));
    // A bind mount is made read-only by a second, remounting step.
    if (::mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        why = "cannot make " + target.string() + " read-only: " + std::strerror(errno);
        return nullptr;
    }
    return view;
}

size_t fillUp(const fs::path& folder, const std::string& name) {
    const fs::path file = folder / name;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    size_t total = 0;
    std::vector<char> block(64 * 1024, 'f');
    // Big blocks first, then ever smaller ones for the last bytes.
    for (size_t size = block.size(); size > 0; size /= 2) {
        while (true) {
            const ssize_t n = ::write(fd, block.data(), size);
            if (n <= 0) break;
            // A write near the end may be short, so what it returned is counted, not what was
            // asked for.
            total += static_cast<size_t>(n);
        }
    }
    ::fsync(fd);
    ::close(fd);
    return total;
}

}  // namespace testmount
