// A CSV master table as the resource folder holds it (here the string master, whose records are all
// text): any file loads, or fails and says why.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Resources.h"
#include "text/StringMasterTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = [] {
        auto dir = std::filesystem::temp_directory_path() / ("hoglet-fuzz-csv-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "Master");
        return dir;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(root / "Master" / "StringMaster.csv", std::ios::binary | std::ios::trunc) << text;
    engine::Resources resources(root);
    StringMasterTable table;
    const bool loaded = table.Load(resources);
    if (!loaded && table.lastError().empty()) std::abort();
    return 0;
}
