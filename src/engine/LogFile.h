#pragma once
// The window's log file: the lines the log echoes, appended to one file that is kept small. When
// the next line would take it past its limit, the file becomes `<name>.1` (replacing an older one)
// and a new file starts, so at most about twice the limit stays on disk.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class RotatingLogFile {
public:
    // Opens (appends to) `file`, creating its folder; null with `error` set when it cannot.
    static std::unique_ptr<RotatingLogFile> open(const std::filesystem::path& file, uintmax_t maxBytes,
                                                 std::string& error);
    ~RotatingLogFile();
    RotatingLogFile(const RotatingLogFile&) = delete;
    RotatingLogFile& operator=(const RotatingLogFile&) = delete;

    // Appends one line (with its newline) and flushes it, so a crash keeps what led to it.
    void write(std::string_view line);
    const std::filesystem::path& path() const { return path_; }

private:
    RotatingLogFile(std::filesystem::path path, uintmax_t maxBytes)
        : path_(std::move(path)), maxBytes_(maxBytes) {}
    bool reopen();

    std::filesystem::path path_;
    uintmax_t maxBytes_;
    uintmax_t size_ = 0;
    std::FILE* file_ = nullptr;
};

}  // namespace engine
