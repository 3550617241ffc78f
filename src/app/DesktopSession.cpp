#include "app/DesktopSession.h"

#include <filesystem>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/XdgDirs.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

std::unique_ptr<DesktopSession> DesktopSession::start(const CommandLine& cl, std::string& error) {
    std::unique_ptr<DesktopSession> session(new DesktopSession());
    // --verbose from the first line on; the settings' log.level takes effect once they are read.
    if (cl.verbose) engine::Log::setEchoLevel(engine::LogLevel::Debug);

    fs::path data = cl.app.dataDir ? *cl.app.dataDir : GameApp::defaultDataDir();
    std::error_code ec;
    fs::create_directories(data, ec);
    if (ec) {
        error = "cannot create the data folder " + data.string() + ": " + ec.message();
        return nullptr;
    }
    session->lock_ = DataFolderLock::acquire(data, error);
    if (!session->lock_) return nullptr;

    fs::path state = xdgStateHome();
    if (!cl.app.headless && !state.empty()) {
        // A game started from the desktop's menu has no terminal: its warnings would be lost.
        std::string logError;
        session->logFile_ =
            engine::RotatingLogFile::open(state / "hoglet" / "hoglet.log", kLogFileBytes, logError);
        if (session->logFile_) {
            engine::RotatingLogFile* file = session->logFile_.get();
            engine::Log::setSink([file](std::string_view line) { file->write(line); });
        } else {
            engine::Log::warning(logError + "; logging to standard error only");
        }
    }
    return session;
}

DesktopSession::~DesktopSession() {
    if (logFile_) engine::Log::setSink({});
}
