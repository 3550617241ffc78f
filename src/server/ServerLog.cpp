#include "server/ServerLog.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace server {
namespace {

// At most this many lines (or bytes) wait for the writer: seconds of a busy server's access lines.
constexpr size_t kMaxQueuedLines = 20'000;
constexpr size_t kMaxQueuedBytes = 8 * 1024 * 1024;
constexpr auto kGather = std::chrono::milliseconds(20);

class Writer {
public:
    static Writer& get() {
        // Never destroyed: a writer stuck in write() at exit must not find its queue gone.
        static Writer* writer = new Writer;
        return *writer;
    }

    void push(std::string line) {
        std::unique_lock lock(mutex_);
        if (lines_.size() >= kMaxQueuedLines || bytes_ + line.size() > kMaxQueuedBytes) {
            dropped_.fetch_add(1);
            return;
        }
        bytes_ += line.size();
        lines_.push_back(std::move(line));
        if (!started_) {
            started_ = true;
            std::thread([this] {
                pthread_setname_np(pthread_self(), "log-writer");
                run();
            }).detach();
        }
        // The writer is woken once for the lines of a moment, not for each: a thread switch per
        // access line would cost a busy server more than the line itself.
        bool wake = sleeping_;
        sleeping_ = false;
        lock.unlock();
        if (wake) ready_.notify_one();
    }

    void openFile(const std::string& path) {
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
        if (fd < 0) throw std::runtime_error("cannot open log file " + path + ": " + std::strerror(errno));
        std::lock_guard lock(mutex_);
        path_ = path;
        swapFd(fd);
    }

    bool reopen() {
        std::string path;
        {
            std::lock_guard lock(mutex_);
            path = path_;
        }
        if (path.empty()) return true;
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
        if (fd < 0) return false;
        std::lock_guard lock(mutex_);
        swapFd(fd);
        return true;
    }

    bool flush(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        flushing_ = true;
        ready_.notify_one();
        bool done = idle_.wait_for(lock, timeout, [this] { return lines_.empty() && !writing_; });
        flushing_ = false;
        return done;
    }

    uint64_t dropped() const { return dropped_.load(); }

private:
    void swapFd(int fd) {
        // The writer may be using the old descriptor; it closes it when it next takes the lock.
        if (fd_ != STDERR_FILENO) retired_ = fd_;
        fd_ = fd;
    }

    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            if (lines_.empty()) {
                sleeping_ = true;
                ready_.wait(lock, [this] { return !lines_.empty(); });
                sleeping_ = false;
                // Gather what else comes in the next moment (a flush does not wait for it).
                ready_.wait_for(lock, kGather, [this] { return flushing_ || lines_.size() >= 512; });
            }
            std::string batch;
            while (!lines_.empty() && batch.size() < 64 * 1024) {
                batch += lines_.front();
                bytes_ -= lines_.front().size();
                lines_.pop_front();
            }
            if (retired_ >= 0) {
                ::close(retired_);
                retired_ = -1;
            }
            int fd = fd_;
            writing_ = true;
            lock.unlock();
            size_t done = 0;
            while (done < batch.size()) {
                ssize_t n = ::write(fd, batch.data() + done, batch.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;  // nowhere to write: these lines are lost, the next may go
                done += static_cast<size_t>(n);
            }
            lock.lock();
            writing_ = false;
            if (lines_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable idle_;
    std::deque<std::string> lines_;
    size_t bytes_ = 0;
    bool started_ = false;
    bool writing_ = false;
    bool sleeping_ = false;
    bool flushing_ = false;
    int fd_ = STDERR_FILENO;
    int retired_ = -1;
    std::string path_;
    std::atomic<uint64_t> dropped_{0};
};

std::atomic<bool>& enabledFlag() {
    static std::atomic<bool> enabled{true};
    return enabled;
}

// A line is one line: control characters from the outside (a decoded path) cannot forge entries.
void appendClean(std::string& line, std::string_view text) {
    for (char c : text) line.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
}

}  // namespace

std::string ServerLog::timestamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[96];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return stamp;
}

void ServerLog::write(std::string_view level, std::string_view text) {
    if (!enabledFlag().load()) return;
    std::string line;
    line.reserve(text.size() + 48);
    line.append(timestamp()).append(" ").append(level).append(" ");
    appendClean(line, text);
    line.push_back('\n');
    Writer::get().push(std::move(line));
}

void ServerLog::writeLine(std::string_view text) {
    if (!enabledFlag().load()) return;
    std::string line;
    line.reserve(text.size() + 1);
    appendClean(line, text);
    line.push_back('\n');
    Writer::get().push(std::move(line));
}

void ServerLog::openFile(const std::string& path) {
    Writer::get().openFile(path);
}

bool ServerLog::reopen() {
    return Writer::get().reopen();
}

uint64_t ServerLog::droppedLines() {
    return Writer::get().dropped();
}

bool ServerLog::flush(std::chrono::milliseconds timeout) {
    return Writer::get().flush(timeout);
}

void ServerLog::setEnabled(bool enabled) {
    enabledFlag().store(enabled);
}

}  // namespace server
