#pragma once
// A fresh folder under the system's temporary folder, made with mkdtemp (so no two tests, processes
// or runs share one) and removed with everything in it when the object goes.
#include <filesystem>
#include <string>

class TempDir {
public:
    // `tag` names the folder ("hoglet-<tag>-XXXXXX") so a left-over one says which test made it.
    explicit TempDir(const std::string& tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::filesystem::path dir() const { return path_; }
    // The path of `name` inside the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
