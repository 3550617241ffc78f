#pragma once
// What one run of the program holds besides the game itself: the lock on its data folder (one game
// per folder) and, for window runs, the log file in $XDG_STATE_HOME/hoglet/.
#include <memory>
#include <string>

#include "app/DataFolderLock.h"
#include "engine/LogFile.h"

struct CommandLine;

class DesktopSession {
public:
    // The log file's limit before it rotates into hoglet.log.1.
    static constexpr uintmax_t kLogFileBytes = 256 * 1024;

    // Null with `error` set when the data folder is in use by another process or unusable.
    static std::unique_ptr<DesktopSession> start(const CommandLine& cl, std::string& error);
    ~DesktopSession();

private:
    DesktopSession() = default;
    std::unique_ptr<DataFolderLock> lock_;
    std::unique_ptr<engine::RotatingLogFile> logFile_;
};
