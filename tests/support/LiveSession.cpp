/*
 * Keeps one game process running with pipes on its standard input and output, so a test can act
 * between two commands. Script lines go out through send, and next takes answers from a buffer
 * that it refills from the pipe. finish closes the input, throws away remaining output and
 * collects the exit code, so answers must be read before it. A session that was never finished is
 * killed by the destructor.
 */
#include "support/LiveSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

LiveSession::LiveSession(const std::vector<std::string>& args) {
    std::random_device rd;
    // The random number keeps sessions that run at the same time from sharing a file.
    errFile_ = (std::filesystem::temp_directory_path() / ("hoglet-session-" + std::to_string(rd()) + ".err"))
                   .string();
    int in[2], out[2];
    if (pipe(in) || pipe(out)) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        int err = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, 2);
        // If the child kept its copy of the input's write end, it would never see its script end.
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        setenv("TZ", "UTC", 1);
        std::vector<std::string> all = {HOGLET_BINARY, "--headless", "--script", "-"};
        all.insert(all.end(), args.begin(), args.end());
        // These pointers lead into `all`, which must not change between here and execv.
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(HOGLET_BINARY, argv.data());
        // _exit leaves the exit handlers and unwritten buffers copied from the test process alone.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    // Holds for the whole process: writing to a game that has ended then fails with an error,
    // which send throws, instead of killing the test.
    signal(SIGPIPE, SIG_IGN);
}

LiveSession::~LiveSession() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    std::error_code ec;
    std::filesystem::remove(errFile_, ec);
}

void LiveSession::send(const std::string& lines) {
    size_t written = 0;
    // A pipe may accept only part of the text, so the rest is sent in further rounds.
    while (written < lines.size()) {
        ssize_t n = write(in_, lines.data() + written, lines.size() - written);
        if (n <= 0) throw std::runtime_error("the game stopped reading its script");
        written += static_cast<size_t>(n);
    }
}

nlohmann::json LiveSession::next(int timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (true) {
        size_t eol;
        // One read can bring several lines, so buffered ones are used up before waiting again.
        // Lines that are not JSON objects are dropped, and an unfinished line stays for the next
        // read.
        while ((eol = buffered_.find('\n')) != std::string::npos) {
            std::string line = buffered_.substr(0, eol);
            buffered_.erase(0, eol + 1);
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.is_object()) return j;
        }
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0) throw std::runtime_error("no answer from the game in time; stderr:\n" + errors());
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) continue;
        char buf[8192];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) throw std::runtime_error("the game ended before answering; stderr:\n" + errors());
        buffered_.append(buf, static_cast<size_t>(n));
    }
}

// next answers the oldest unread object, so earlier answers must have been read for this to be the
// dump.
nlohmann::json LiveSession::dumpAfter(const std::string& lines) {
    send(lines + "dump\n");
    return next();
}

int LiveSession::finish(int timeoutSeconds) {
    close(in_);
    // Keeps the destructor from closing the same descriptor again.
    in_ = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        // Keeps the pipe drained so the game never blocks on its output.
        char buf[8192];
        pollfd p{out_, POLLIN, 0};
        // Once the output has ended, poll returns at once, and the short sleep stops the loop from
        // spinning until the process is gone.
        if (poll(&p, 1, 50) > 0 && read(out_, buf, sizeof buf) <= 0) usleep(10000);
    }
    // The process is already collected, so the destructor must not signal a number that may now
    // belong to another one.
    pid_ = -1;
    // A death by signal becomes 128 plus its number, so a SIGKILL after the timeout gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string LiveSession::errors() const {
    std::ifstream in(errFile_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
