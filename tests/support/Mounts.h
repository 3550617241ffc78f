#pragma once
// File systems a test makes for the game to run on: a small tmpfs (a disk that fills up) and a
// read-only view of a folder (which stops root too, where permission bits do not). They live in a
// mount namespace of the test process's own, entered once, so they vanish with the process however
// it ends and nobody else on the machine sees them; the games the test starts inherit them. Needs
// root (CAP_SYS_ADMIN): without it, the functions answer why not and the test skips.
#include <filesystem>
#include <memory>
#include <string>

namespace testmount {

// Enters the process's private mount namespace (once). False, with `why`, where that is not allowed.
bool privateMounts(std::string& why);

// One mount, taken away when the object goes.
class Mount {
public:
    ~Mount();
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    const std::filesystem::path& target() const { return target_; }

    // A tmpfs of `bytes` at `target` (made if missing). Null, with `why`, when it cannot be mounted.
    static std::unique_ptr<Mount> tmpfs(const std::filesystem::path& target, size_t bytes, std::string& why);
    // `source` seen read-only at `target` (made if missing).
    static std::unique_ptr<Mount> readOnlyView(const std::filesystem::path& source,
                                               const std::filesystem::path& target, std::string& why);

private:
    explicit Mount(std::filesystem::path target) : target_(std::move(target)) {}
    std::filesystem::path target_;
};

// Fills the file system that holds `folder` to its last byte with the file `folder/name`; answers
// how many bytes went in.
size_t fillUp(const std::filesystem::path& folder, const std::string& name = "filler");

}  // namespace testmount
