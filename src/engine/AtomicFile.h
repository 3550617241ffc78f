#pragma once
// Replaces a small file whole or not at all: the text goes to "<file>.tmp", is flushed to the disk
// and closed (each step checked: on a full disk the failure often shows only there), then renamed
// over the file. On any failure the old file stays as it was and the temporary one is removed.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// False, with `error` saying which step failed and why, when the file could not be replaced.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view text, std::string& error);

}  // namespace engine
