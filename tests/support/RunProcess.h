#pragma once
// Runs a program with arguments and a standard input text; answers its exit code and output.
// Used by the script tests, which drive the real `hoglet` binary.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Standard output parsed as one JSON object a line (lines that do not parse are skipped).
    std::vector<nlohmann::json> jsonLines() const;
};

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdinText = "", const std::map<std::string, std::string>& env = {},
                         int timeoutSeconds = 120);

// `hoglet --headless --script - <args>` with the script text on standard input.
ProcessResult runHoglet(const std::vector<std::string>& args, const std::string& script,
                        const std::map<std::string, std::string>& env = {});

// A fresh temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
