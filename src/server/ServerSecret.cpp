/*
 * Obtains the server secret from a key file, either strictly or by creating the file when its path
 * does not exist. An existing file goes through readKeyFile in both cases, so the same trimming
 * and length check apply. A new key is written and synced under a temporary name, then linked to
 * its final name, and the directory is synced last. Failures surface as std::runtime_error.
 */
#include "server/ServerSecret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "server/SecureRandom.h"
#include "server/ServerLog.h"

namespace server {
namespace {

std::string trim(std::string text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!text.empty() && isSpace(text.back())) text.pop_back();
    size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    return text.substr(start);
}

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // A write may take fewer bytes than asked, so the loop resumes at the first unwritten one;
        // an interrupted call is simply repeated.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Syncing a file does not by itself make its name durable; the directory entry needs its own sync.
// "keys/a.key" syncs "keys", "/a.key" syncs "/", and a bare "a.key" syncs ".". Failures are not
// reported.
void syncParentDirectory(const std::string& path) {
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string readKeyFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        ServerLog::warning("key file " + path + " is readable by other users; it should have mode 0600");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(systemError("cannot read key file", path));
    std::stringstream content;
    content << in.rdbuf();
    std::string secret = trim(content.str());
    // Measured after trimming, so trailing newlines or blanks cannot make up the length.
    if (secret.size() < ServerSecret::MIN_LENGTH) {
        throw std::runtime_error("key file " + path + " holds fewer than " +
                                 std::to_string(ServerSecret::MIN_LENGTH) + " characters");
    }
    return secret;
}

}  // namespace

std::string ServerSecret::load(const std::string& keyFilePath) {
    return readKeyFile(keyFilePath);
}

std::string ServerSecret::loadOrCreate(const std::string& keyFilePath) {
    // Existence alone decides: an empty or short file makes readKeyFile throw and is never
    // replaced by a new key.
    if (::access(keyFilePath.c_str(), F_OK) == 0) return readKeyFile(keyFilePath);
    // The new key is written whole to a private temporary file and then linked into place, so a second
    // process starting at the same moment sees either no key file or a complete one, never half of it.
    std::string temp = keyFilePath + ".tmp.XXXXXX";
    // Fills in the X's within temp, which then names the real file. It sits beside the key file
    // because link() cannot cross file systems.
    int fd = ::mkstemp(temp.data());  // mode 0600
    if (fd < 0) throw std::runtime_error(systemError("cannot create key file", keyFilePath));
    std::string raw = SecureRandom::bytes(32);
    static constexpr char hex[] = "0123456789abcdef";
    std::string secret;
    // Unsigned, so the shift yields an index from 0 to 15: byte 0xA7 becomes "a7", and 32 bytes
    // become 64 characters.
    for (unsigned char b : raw) {
        secret.push_back(hex[b >> 4]);
        secret.push_back(hex[b & 0x0F]);
    }
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, secret + "\n") && ::fsync(fd) == 0;
    // Kept because close() and unlink() may overwrite errno before systemError reads it.
    int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(temp.c_str());
        errno = savedErrno;
        throw std::runtime_error(systemError("cannot write key file", keyFilePath));
    }
    // Unlike rename(), link() fails when the target exists, so a key another process has just
    // created is not overwritten.
    int linked = ::link(temp.c_str(), keyFilePath.c_str());
    savedErrno = errno;
    ::unlink(temp.c_str());
    if (linked != 0) {
        // Another process won the race; its key is returned and this one dropped, so both use the
        // same secret.
        if (savedErrno == EEXIST) return readKeyFile(keyFilePath);
        errno = savedErrno;
        throw std::runtime_error(systemError("cannot create key file", keyFilePath));
    }
    syncParentDirectory(keyFilePath);
    ServerLog::info("created a new server key file " + keyFilePath);
    return secret;
}

}  // namespace server
