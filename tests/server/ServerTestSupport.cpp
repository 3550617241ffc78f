#include "ServerTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>

namespace servertest {
namespace {

std::vector<char*> argv(const std::string& binary, const std::vector<std::string>& args) {
    std::vector<char*> out;
    out.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Reads a child's pipe to its end.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

InProcessServer::InProcessServer(server::Config config, const std::string& databasePath)
    : database_(databasePath), transfers_(database_), notices_(database_) {
    ::signal(SIGPIPE, SIG_IGN);
    server_ = std::make_unique<server::HogletServer>(config, transfers_, notices_, std::string(64, 'k'),
                                                     [this] { return clock_.now(); });
    port_ = server_->bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server_->run(); });
}

InProcessServer::~InProcessServer() {
    server_->stop();
    thread_.join();
}

int64_t InProcessServer::transferRows() {
    return database_.withReader([](sqlite3* db) {
        base::SqliteStatement count(db, "SELECT COUNT(*) FROM transfers");
        count.step();
        return count.integer(0);
    });
}

ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::string& stderrFile) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::string binary = HOGLET_SERVER_BINARY;
    auto arguments = argv(binary, args);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        ::execv(binary.c_str(), arguments.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Read the first line ("listening on HOST:PORT"), waiting at most 20 seconds.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) continue;
        char c;
        if (::read(out[0], &c, 1) != 1) break;
        line.push_back(c);
    }
    ::close(out[0]);
    auto colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        signal(SIGKILL);
        wait(std::chrono::seconds(10));
        throw std::runtime_error("hoglet-server did not start: " + readFile(stderrFile));
    }
    port_ = std::stoi(line.substr(colon + 1));
}

ServerProcess::~ServerProcess() {
    if (!reaped_) {
        signal(SIGKILL);
        wait(std::chrono::seconds(10));
    }
}

void ServerProcess::signal(int signal) {
    if (!reaped_) ::kill(pid_, signal);
}

std::optional<int> ServerProcess::wait(std::chrono::seconds timeout) {
    if (reaped_) return std::nullopt;
    pid_t pid = pid_;
    auto status = std::async(std::launch::async, [pid] {
        int s = 0;
        while (::waitpid(pid, &s, 0) < 0 && errno == EINTR) {
        }
        return s;
    });
    if (status.wait_for(timeout) != std::future_status::ready) {
        ::kill(pid_, SIGKILL);
    }
    int s = status.get();
    reaped_ = true;
    if (WIFEXITED(s)) return WEXITSTATUS(s);
    if (WIFSIGNALED(s)) return 128 + WTERMSIG(s);
    return std::nullopt;
}

CommandResult runBinary(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::string binary = HOGLET_SERVER_BINARY;
    auto arguments = argv(binary, args);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execv(binary.c_str(), arguments.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    auto errText = std::async(std::launch::async, [fd = err[0]] { return drain(fd); });
    CommandResult result;
    result.out = drain(out[0]);
    result.err = errText.get();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string gameEncode(const std::string& text) {
    static const std::string reserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out.push_back('+');
        } else if (c < 32 || c > 126 || reserved.find(ch) != std::string::npos) {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

}  // namespace servertest
