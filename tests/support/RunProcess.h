#pragma once
// Runs a program with arguments and a standard input text; answers its exit code and output.
// (The script tests drive the real `hoglet` binary through support/ScriptSession.h.)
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
                         const std::string& stdinText = "",
                         const std::map<std::string, std::string>& env = {}, int timeoutSeconds = 120);
