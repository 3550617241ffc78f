#pragma once
// The program's flags.
#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.h"

struct CommandLine {
    AppOptions app;
    std::optional<std::string> script;  // a file, or "-" for standard input
    bool help = false;
    bool version = false;
    bool verbose = false;  // also sets log.level to "debug"
};

// Parses argv; on a bad flag answers nullopt with `error` set.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* usageText();
