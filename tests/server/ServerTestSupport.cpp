/*
 * Gives the tests a server to talk to, either on a thread of the test process or as a child
 * running the real binary, and the plain sockets to reach it with. Each kind of server learns its
 * port before its constructor returns, in-process from the bind call and from the child by parsing
 * its first line of output, so a test can connect at once. Raw connections keep received bytes in
 * a buffer until a whole answer can be cut from it. A child's status can be collected once only,
 * so a flag guards signals and waits after that. PostgreSQL tests create their own database
 * through the maintenance one and drop it in the destructor.
 */
#include "ServerTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <strings.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>

namespace servertest {
namespace {

// The result points into the caller's strings, so binary and args must outlive it; execv needs the
// closing null. Callers build it before fork, because allocating in the child of a process with
// several threads can deadlock.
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
    // read returns 0 once every write end is closed, which is why the parent closes its own copy
    // first. An interrupted read is tried again; any other error ends the loop with the text so
    // far.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

InProcessServer::InProcessServer(server::Config config, const std::string& databasePath)
    : InProcessServer(std::move(config), databasePath,
                      [](server::TransferStore& real) -> server::TransferStore& { return real; }) {}

// The stores are built on database_, and wrap is called once they exist. SIGPIPE is ignored for
// the whole process, so a write to a closed socket fails with an error instead of ending the
// tests.
InProcessServer::InProcessServer(
    server::Config config, const std::string& databasePath,
    const std::function<server::TransferStore&(server::TransferStore& real)>& wrap)
    : database_(databasePath), transfers_(database_), notices_(database_), throttle_(database_) {
    ::signal(SIGPIPE, SIG_IGN);
    // config is passed on without a move, as its metrics settings are still read below. The lambda
    // reads clock_, so the time the server asks for moves only when the test advances it.
    server_ = std::make_unique<server::HogletServer>(config, wrap(transfers_), notices_, throttle_,
                                                     std::string(64, 'k'), [this] { return clock_.now(); });
    // Port 0 lets the kernel pick a free port. Binding happens before the thread starts, so port()
    // is valid as soon as the constructor returns.
    port_ = server_->bind("127.0.0.1", 0);
    if (config.metricsHost) metricsPort_ = server_->bindMetrics(*config.metricsHost, config.metricsPort);
    thread_ = std::thread([this] { server_->run(); });
}

// The thread must be joined before the members go: destroying a joinable std::thread ends the
// process, and the server works on the stores.
InProcessServer::~InProcessServer() {
    stop();
}

// Can be called again, as the destructor does after a test's own stop: a joined thread is no
// longer joinable.
void InProcessServer::stop() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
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
    // O_CLOEXEC closes the pipe's own descriptors at exec, while the copy dup2 puts on stdout
    // lacks the flag and stays open. If exec fails, the child exits with 127, the pipe ends and
    // the read loop below stops early.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::string binary = HOGLET_SERVER_BINARY;
    auto arguments = argv(binary, args);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        // Appending lets several runs share one file without losing earlier output. If it can't be
        // opened, the child keeps the parent's stderr.
        int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        ::execv(binary.c_str(), arguments.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Read the first line ("listening on HOST:PORT"), waiting at most 20 seconds.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // poll waits in slices of a second, so the deadline is looked at again even when the child
    // prints nothing.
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
        // A constructor that throws gets no destructor call, so the child has to be killed and
        // reaped here.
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

// Once the child is reaped the system may give its pid to another process, which a late signal
// would then hit.
void ServerProcess::signal(int signal) {
    if (!reaped_) ::kill(pid_, signal);
}

// waitpid has no time limit of its own, so it runs on a second thread while this one waits for the
// future. A second call after the status was collected returns nullopt.
std::optional<int> ServerProcess::wait(std::chrono::seconds timeout) {
    if (reaped_) return std::nullopt;
    pid_t pid = pid_;
    auto status = std::async(std::launch::async, [pid] {
        int s = 0;
        while (::waitpid(pid, &s, 0) < 0 && errno == EINTR) {
        }
        return s;
    });
    // The kill makes the pending waitpid return, without which get() could block for as long as
    // the child runs. A child that dies of it yields 128 + 9 = 137.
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
    // Both pipes are read at the same time. Reading them one after the other could hang: a child
    // blocked on a full stderr pipe would never close stdout.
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

// A file that can't be opened gives an empty string rather than an error; postgresUrl relies on
// this to treat a missing url file as no server.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::string> postgresUrl() {
    const char* dir = std::getenv("HOGLET_TEST_PG_DIR");
    if (dir == nullptr) return std::nullopt;
    std::string url = readFile(std::string(dir) + "/url");
    while (!url.empty() && (url.back() == '\n' || url.back() == ' ')) url.pop_back();
    if (url.empty()) return std::nullopt;
    return url;
}

namespace {

// The URL of another database on the same server.
std::string withDatabase(const std::string& url, const std::string& name) {
    // The URL must name the postgres database and have a query part: ".../postgres?a=1" with the
    // name "t" becomes ".../t?a=1".
    const std::string maintenance = "/postgres?";
    const size_t at = url.find(maintenance);
    if (at == std::string::npos) throw std::runtime_error("unexpected PostgreSQL URL " + url);
    return url.substr(0, at) + "/" + name + "?" + url.substr(at + maintenance.size());
}

}  // namespace

PgTestDatabase::PgTestDatabase() {
    // The process id separates test processes running side by side and the counter separates
    // databases within one: process 4242 makes hoglet_test_4242_0, then hoglet_test_4242_1.
    static std::atomic<int> counter{0};
    name_ = "hoglet_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    // value() throws when no PostgreSQL runs, so a test checks REQUIRE_POSTGRES before it makes
    // one of these.
    const std::string base = postgresUrl().value();
    server::PgConnection admin(base);
    admin.run("CREATE DATABASE " + name_);
    url_ = withDatabase(base, name_);
}

PgTestDatabase::~PgTestDatabase() {
    try {
        server::PgConnection admin(postgresUrl().value());
        // A database can't be dropped from a session connected to it, hence the maintenance
        // connection. FORCE ends sessions still open on it, which would otherwise make the drop
        // fail.
        admin.run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
        // the cluster is removed with its folder at the end anyway
    }
}

std::string gameEncode(const std::string& text) {
    static const std::string reserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (char ch : text) {
        // Without the unsigned type, bytes from 128 up could be negative and index outside hex. "a
        // b&" becomes "a+b%26", and the UTF-8 bytes C3 A9 become "%c3%a9".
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

// Failure doesn't throw: fd_ stays or becomes -1, which connected() reports and the other methods
// check.
RawConnection::RawConnection(int port, const std::string& source) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!source.empty()) {
        // The source port stays 0, so the kernel chooses it and only the address is fixed.
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // The kernel may take only part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL
        // turns a write to a closed connection into a false result instead of a signal.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return fd_ >= 0;
}

// Names match in any letter case and the first match wins. A missing header and an empty one look
// the same.
std::string RawConnection::Answer::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return {};
}

// One deadline covers the whole answer, however many pieces it comes in. On a time-out the bytes
// received stay in buffer_, so a later call can carry on from them.
std::optional<RawConnection::Answer> RawConnection::read(std::chrono::milliseconds timeout, bool headOnly) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto fill = [&]() -> bool {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (fd_ < 0 || left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[4096];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    };
    size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
        if (!fill()) return std::nullopt;
    }
    Answer answer;
    std::istringstream head(buffer_.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    if (line.rfind("HTTP/1.", 0) != 0 || line.size() < 12) return std::nullopt;
    // In "HTTP/1.1 200 OK" the status takes characters 9 to 11, hence the minimum length of 12
    // above.
    answer.status = std::stoi(line.substr(9, 3));
    size_t length = 0;
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        answer.headers.emplace_back(line.substr(0, colon), value);
        if (::strcasecmp(line.substr(0, colon).c_str(), "Content-Length") == 0) length = std::stoul(value);
    }
    if (headOnly) length = 0;
    // The 4 is the blank line's "\r\n\r\n": with headEnd 60 and a length of 5, 69 bytes are
    // needed.
    while (buffer_.size() < headEnd + 4 + length) {
        if (!fill()) return std::nullopt;
    }
    answer.body = buffer_.substr(headEnd + 4, length);
    // Removes just this answer; the start of a pipelined next one stays for the next call.
    buffer_.erase(0, headEnd + 4 + length);
    return answer;
}

// Data that still arrives is read and thrown away, since the close can only be seen behind it. Use
// it after the last read() whose answer matters.
bool RawConnection::closedWithin(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[4096];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return true;
    }
    return true;
}

}  // namespace servertest
