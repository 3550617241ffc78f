#pragma once
// hoglet-server itself on 127.0.0.1, on a port of its own choosing, with the database at `db`; stopped
// with SIGINT when the object goes (at once: SIGTERM would first drain for seconds, as for a load
// balancer). For the tests that take the game and the real server together.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>
#include <string>

#ifndef HOGLET_SERVER_BINARY
#define HOGLET_SERVER_BINARY ""
#endif

class HogletServerProcess {
public:
    explicit HogletServerProcess(const std::string& db) : db_(db) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, STDERR_FILENO);
            ::close(out[0]);
            ::execl(HOGLET_SERVER_BINARY, HOGLET_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", db.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
            char buf[256];
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        ::close(out[0]);
        std::smatch m;
        if (!std::regex_search(line, m, std::regex(R"(listening on 127\.0\.0\.1:(\d+))")))
            throw std::runtime_error("hoglet-server did not start: " + line);
        port_ = std::stoi(m[1]);
    }
    ~HogletServerProcess() {
        ::kill(pid_, SIGINT);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    HogletServerProcess(const HogletServerProcess&) = delete;
    HogletServerProcess& operator=(const HogletServerProcess&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int port() const { return port_; }
    const std::string& db() const { return db_; }

private:
    std::string db_;
    pid_t pid_ = -1;
    int port_ = 0;
};
