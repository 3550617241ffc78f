#pragma once
// The resource folder (assets/): a path without extension, such as "Tables/items" or
// "Sounds/click", finds a file of a known kind; templates such as "Prefabs/Dialog" are factories
// registered by name in code (our "editor data").
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;
class World;

// Builds a template's object tree in `world` and answers its root (not yet parented).
using TemplateFactory = std::function<Object*(World& world)>;

class Resources {
public:
    explicit Resources(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // Text resources: .txt, .csv, .json (tried in that order). Absent when none exists.
    std::optional<std::string> loadText(std::string_view path) const;
    // First existing file for `path` with one of `extensions` (each with its dot).
    std::optional<std::filesystem::path> find(std::string_view path,
                                              const std::vector<std::string>& extensions) const;
    // Sounds: .ogg, .wav. Images: .png, .svg. Fonts: a .font file naming the font file to use.
    std::optional<std::filesystem::path> findSound(std::string_view path) const;
    std::optional<std::filesystem::path> findImage(std::string_view path) const;
    std::optional<std::filesystem::path> findFont(std::string_view path) const;

    void registerTemplate(std::string name, TemplateFactory factory);
    bool hasTemplate(std::string_view name) const;
    const TemplateFactory* findTemplate(std::string_view name) const;

    // The asset folder: $HOGLET_ASSETS, else the installed one beside the binary, else the source
    // tree's assets/ (a binary run from the build tree).
    static std::filesystem::path defaultRoot();

private:
    std::filesystem::path root_;
    std::map<std::string, TemplateFactory, std::less<>> templates_;
};

}  // namespace engine
