/*
 * Runs the window tests' child processes and talks to them over pipes. Each start forks, wires the
 * pipe ends and execs. The X server reports its display number through its pipe once, while the
 * game keeps one pipe for commands and one for replies. A question is one line written, then one
 * line read from a buffer that outlives the call. Shutdown goes through a shared timed wait,
 * except in the game's destructor, which kills at once.
 */
#include "GameProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Polls every 10 ms so the wait can be bounded. The result is -1 for death by signal, a failed
// waitpid or a time-out; after a time-out the SIGKILL makes the last, blocking waitpid return and
// reap the child.
int waitFor(pid_t pid, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

XServer::~XServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitFor(pid_, 5000);
    }
}

bool XServer::start(const std::string& screen, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when exec failed. The exit closes the last write end, so the parent reads
        // end of file, finds no number and reports the error.
        _exit(127);
    }
    // With this copy left open, a dead server would never show as end of file and the loop would
    // run its full 20 seconds.
    close(fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        // Short polls let the deadline be checked again. Digits arrive byte by byte up to the
        // newline: "99\n" becomes display ":99".
        if (poll(&p, 1, 200) > 0) {
            char c;
            ssize_t n = read(fds[0], &c, 1);
            if (n <= 0) break;
            if (c == '\n') break;
            number += c;
        }
    }
    close(fds[0]);
    if (number.empty()) {
        error = "Xvfb did not start";
        return false;
    }
    display_ = ":" + number;
    return true;
}

GameProcess::~GameProcess() {
    if (pid_ > 0) {
        if (in_ >= 0) close(in_);
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) close(out_);
}

bool GameProcess::start(const std::string& binary, const std::vector<std::string>& args,
                        const std::vector<std::string>& env, const std::string& logFile, std::string& error) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        error = "pipe failed";
        return false;
    }
    pid_ = fork();
    if (pid_ < 0) {
        error = "fork failed";
        return false;
    }
    if (pid_ == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) dup2(log, 2);
        // If the child kept this copy, its own input would never reach end of file when finish()
        // closes the parent's end.
        close(toChild[1]);
        close(fromChild[0]);
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // The same tests run once with each renderer (CMakeLists.txt): the one to draw with.
        std::string renderer;
        if (const char* r = std::getenv("HOGLET_WINDOW_RENDERER"); r && *r) {
            renderer = std::string("window.renderer=") + r;
            argv.push_back(const_cast<char*>("--set"));
            // argv holds only pointers, so the string is declared outside the if to live until
            // execv.
            argv.push_back(renderer.data());
        }
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    // Without this, writing to a game that has exited would kill the test process; now write fails
    // and send() closes the pipe.
    signal(SIGPIPE, SIG_IGN);
    return true;
}

void GameProcess::send(const std::string& line) {
    std::string l = line + "\n";
    if (in_ >= 0 && write(in_, l.data(), l.size()) < 0) {
        close(in_);
        in_ = -1;
    }
}

// Bytes after the newline stay in buffer_ for the next call: reading "{}\n{\"a\"" returns "{}" and
// keeps the rest.
std::optional<std::string> GameProcess::readLine(int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        size_t nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

// Replies are paired with commands by order alone, so a command that answers must go through here,
// or its line would be taken as the next reply.
std::optional<nlohmann::json> GameProcess::ask(const std::string& line, int timeoutMs) {
    send(line);
    auto reply = readLine(timeoutMs);
    if (!reply) return std::nullopt;
    auto j = nlohmann::json::parse(*reply, nullptr, false);
    if (j.is_discarded()) return nlohmann::json{{"unparsed", *reply}};
    return j;
}

int GameProcess::finish(int timeoutMs) {
    if (in_ >= 0) {
        close(in_);
        in_ = -1;
    }
    int rc = waitFor(pid_, timeoutMs);
    // The child is reaped, so the destructor must not signal this number again.
    pid_ = -1;
    return rc;
}

std::optional<std::string> runTool(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int rc = pclose(p);
    if (rc != 0) return std::nullopt;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

bool toolInstalled(const std::string& name) {
    return runTool("command -v " + name + " >/dev/null 2>&1 && echo yes").value_or("") == "yes";
}
