/*
 * Runs a program to its end and collects its exit code and both outputs. One poll loop feeds the
 * input and drains the outputs together, so the child cannot get stuck on a full pipe while the
 * parent waits on another. The loop ends when both outputs are closed or the time is up; after
 * that the remaining pipes are closed and the child is collected.
 */
#include "support/RunProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

std::vector<nlohmann::json> ProcessResult::jsonLines() const {
    std::vector<nlohmann::json> parsed;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // With exceptions off, bad text gives a discarded value. Any valid JSON is kept, even a
        // line that is only a number.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) parsed.push_back(std::move(j));
    }
    return parsed;
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdinText, const std::map<std::string, std::string>& env,
                         int timeoutSeconds) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        // Added to the inherited environment, replacing variables of the same name.
        for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The child's ends are closed here too; with a write end still open, the outputs would never
    // report their end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    // A blocking write of a long script could wait for the child while the child waits for its
    // output to be read.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    ProcessResult r;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool inOpen = true, outOpen = true, errOpen = true;
    // Without text the input is closed at once, so a child that reads it sees the end right away.
    if (stdinText.empty()) {
        close(in[1]);
        inOpen = false;
    }
    while (outOpen || errOpen) {
        std::vector<pollfd> fds;
        if (inOpen) fds.push_back({in[1], POLLOUT, 0});
        if (outOpen) fds.push_back({out[0], POLLIN, 0});
        if (errOpen) fds.push_back({err[0], POLLIN, 0});
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0) {
            // Output read so far is kept, and the exit code below becomes 128 + 9 = 137.
            kill(pid, SIGKILL);
            r.err += "\n[timed out]";
            break;
        }
        poll(fds.data(), fds.size(), std::min(left, 1000));
        for (auto& f : fds) {
            if (!(f.revents & (POLLIN | POLLOUT | POLLHUP | POLLERR))) continue;
            if (f.fd == in[1]) {
                ssize_t n = write(in[1], stdinText.data() + written, stdinText.size() - written);
                if (n > 0) written += static_cast<size_t>(n);
                // Closing after the last byte tells the child that its input is complete; a failed
                // write gives up the rest.
                if (n < 0 || written >= stdinText.size()) {
                    close(in[1]);
                    inOpen = false;
                }
            } else {
                char buf[8192];
                ssize_t n = read(f.fd, buf, sizeof buf);
                // Zero bytes means that the child's side is closed, which is how the loop learns
                // that this output is done.
                if (n <= 0) {
                    close(f.fd);
                    (f.fd == out[0] ? outOpen : errOpen) = false;
                } else {
                    (f.fd == out[0] ? r.out : r.err).append(buf, static_cast<size_t>(n));
                }
            }
        }
    }
    if (inOpen) close(in[1]);
    if (outOpen) close(out[0]);
    if (errOpen) close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}
