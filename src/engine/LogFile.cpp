/*
 * Appends lines to a file and moves it aside when it grows too large. open() makes the folder and
 * has reopen() open the file and read its size; from then on write() keeps size_ in step itself,
 * and calls reopen() again after each rename.
 */
#include "engine/LogFile.h"

namespace engine {

namespace fs = std::filesystem;

std::unique_ptr<RotatingLogFile> RotatingLogFile::open(const fs::path& file, uintmax_t maxBytes,
                                                       std::string& error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create the log folder " + file.parent_path().string() + ": " + ec.message();
        return nullptr;
    }
    std::unique_ptr<RotatingLogFile> log(new RotatingLogFile(file, maxBytes));
    if (!log->reopen()) {
        error = "cannot write the log file " + file.string();
        return nullptr;
    }
    return log;
}

RotatingLogFile::~RotatingLogFile() {
    if (file_) std::fclose(file_);
}

bool RotatingLogFile::reopen() {
    if (file_) std::fclose(file_);
    // "e": close on exec, so the browser or notify-send started by the game do not inherit it.
    file_ = std::fopen(path_.c_str(), "ae");
    if (!file_) return false;
    std::error_code ec;
    size_ = fs::file_size(path_, ec);
    if (ec) size_ = 0;
    return true;
}

void RotatingLogFile::write(std::string_view line) {
    if (!file_) return;
    // An empty file is not rotated, so a line longer than the limit is still written. With a limit
    // of 100 and 90 bytes used, 10 more fit and 11 rotate.
    if (size_ > 0 && size_ + line.size() > maxBytes_) {
        std::fclose(file_);
        // Cleared so that reopen() does not close the same stream twice.
        file_ = nullptr;
        std::error_code ec;
        fs::path old = path_;
        old += ".1";
        fs::rename(path_, old, ec);
        // After a failed rename this appends to the same file; if opening fails, file_ stays null
        // and later lines are dropped.
        if (!reopen()) return;
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
    size_ += line.size();
}

}  // namespace engine
