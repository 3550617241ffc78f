#pragma once
// Text through SDL2_ttf: fonts by resource path ("Fonts/main", a .font file naming candidate font
// files) and pixel size, and rendered lines kept as textures while they are shown. Text is rendered
// white and tinted when drawn, so a colour fade does not re-render it. A font that cannot be found
// logs one line per path; its texts are then drawn with any other font that loaded, or not at all.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class Resources;

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    // The text as it was broken into lines (kept by the cache while the texture is).
    const std::string* lines = nullptr;
    explicit operator bool() const { return texture != nullptr; }
};

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, const Resources& resources);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // `text` at `pixelSize`, wrapped at `wrapWidth` pixels (0 = no wrapping) by the line-breaking
    // rules of `language` (BCP 47), lines aligned 0 left / 1 centre / 2 right. Empty for empty text
    // or when no font is usable.
    TextTexture render(const std::string& fontPath, int pixelSize, bool bold, const std::string& text,
                       int wrapWidth, int align, const std::string& language = {});
    void endFrame();
    // Changes whenever a texture is made or dropped.
    uint64_t generation() const { return generation_; }

private:
    // One open face per font path, set to the size asked for (a CJK face is large: one is enough).
    TTF_Font* font(const std::string& fontPath, int pixelSize);
    struct Entry {
        TextTexture tex;
        std::string lines;
        int64_t lastUsed = 0;
    };
    using Key = std::tuple<std::string, int, bool, std::string, int, int, std::string>;
    // Looked up by views of the texts: a lookup (every text of every frame) copies nothing.
    using KeyView = std::tuple<std::string_view, int, bool, std::string_view, int, int, std::string_view>;
    // Orders keys and views alike, as views (clang's C++20 tuples do not compare a string with a
    // string_view).
    struct KeyLess {
        using is_transparent = void;
        static KeyView view(const KeyView& k) { return k; }
        static KeyView view(const Key& k) {
            const auto& [font, size, bold, text, wrap, align, language] = k;
            return {font, size, bold, text, wrap, align, language};
        }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return view(a) < view(b);
        }
    };

    SDL_Renderer* renderer_;
    const Resources& resources_;
    bool ttfReady_ = false;
    int64_t frame_ = 0;
    uint64_t generation_ = 0;
    std::map<std::string, TTF_Font*> fonts_;        // by font path (null: unusable)
    std::map<std::string, TTF_Font*> fontsByFile_;  // shared by paths naming the same file
    std::map<Key, Entry, KeyLess> texts_;
    std::set<std::string> warned_;
};

}  // namespace engine
