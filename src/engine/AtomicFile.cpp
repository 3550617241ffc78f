/*
 * Replaces a file through a temporary sibling, using POSIX calls directly so that each step's
 * result can be checked. The order matters: write, flush, close, rename, then flush the folder.
 */
#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

bool writeFileAtomically(const fs::path& file, std::string_view text, std::string& error) {
    fs::path tmp = file;
    tmp += ".tmp";
    // Reads errno when called, so each caller restores the saved value after its cleanup calls,
    // which may change it.
    auto fail = [&](const char* step) {
        error = std::string(step) + " " + tmp.string() + ": " + std::strerror(errno);
        return false;
    };
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create");
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        // A signal interrupted the call before anything was written, so the same range is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero-byte write sets no errno; this one gives the message a reason.
            if (n == 0) errno = ENOSPC;
            const int saved = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = saved;
            return fail("cannot write");
        }
        written += static_cast<size_t>(n);
    }
    // EINVAL means the target does not support syncing, which is not treated as a failed write.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot flush");
    }
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot close");
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        error = "cannot replace " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    // The rename itself lasts only once the folder is on the disk too.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // By now the new file is in place, so a folder that cannot be opened or flushed does not turn
    // the result into a failure.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace engine
