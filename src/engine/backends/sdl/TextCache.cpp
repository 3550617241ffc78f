/*
 * Turns strings into textures ready to draw and keeps them while they are still being asked for. A
 * request is looked up by everything that shapes its picture; on a miss a font is chosen, the
 * lines are broken and SDL_ttf paints them. The end of each frame advances the counter that dates
 * every use, and from time to time drops textures left unused. The cache owns the textures it
 * hands out, so a caller must neither destroy one nor hold it past the end of the frame.
 */
#include "engine/backends/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {

namespace {
constexpr int64_t kKeepFrames = 120;
constexpr int kMaxPixelSize = 400;

size_t utf8Length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Byte offset after `chars` characters of `s` from `from`.
size_t advance(const std::string& s, size_t from, int chars) {
    size_t at = from;
    // `from` must be the first byte of a character: the steps trust each lead byte, and a cut
    // inside a character would leave broken UTF-8 on both sides.
    for (int i = 0; i < chars && at < s.size(); ++i) at += utf8Length(static_cast<unsigned char>(s[at]));
    return std::min(at, s.size());
}

// Punctuation and small kana that must not begin a line in Japanese and Chinese: they hang at the
// end of the line before instead.
bool noLineStart(const std::string& s, size_t at) {
    static const char* kMarks[] = {"。", "、", "，", "．", "！", "？", "）", "」", "』", "】", "〉",
                                   "》", "ー", "…",  "・", "：", "；", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ",
                                   "っ", "ゃ", "ゅ", "ょ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ",
                                   "ュ", "ョ", ".",  ",",  "!",  "?",  ")",  ":",  ";"};
    for (const char* m : kMarks)
        if (s.compare(at, std::strlen(m), m) == 0) return true;
    return false;
}

// Breaks `text` into lines no wider than `width` pixels: at the last space that fits where there is
// one (Latin and Korean), else between any two characters (Japanese, Chinese), never putting a
// closing mark at the start of a line.
std::string wrapText(TTF_Font* font, const std::string& text, int width) {
    std::string out;
    size_t start = 0;
    // `<=` lets a text that ends in a newline go round once more with an empty last paragraph, so
    // its final empty line is kept.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t at = 0;
        while (true) {
            int extent = 0, count = 0;
            std::string rest = para.substr(at);
            if (TTF_MeasureUTF8(font, rest.c_str(), width, &extent, &count) != 0) {
                out += rest;
                break;
            }
            // At least one character is taken even when none fits the width; with zero, `at` would
            // not move and the loop would not end.
            size_t fit = advance(para, at, std::max(count, 1));
            if (fit >= para.size()) {
                out += rest;
                break;
            }
            size_t cut = fit, next = fit;
            // With "hello world" and 7 characters fitting, `fit` is at the 'o' after 'w', the
            // space is found at 5, and the lines become "hello" and "world". A space at or before
            // `at` is no use: it would give an empty line.
            size_t space = para.rfind(' ', fit);
            if (para[fit] == ' ') {
                next = fit + 1;
            } else if (space != std::string::npos && space > at) {
                cut = space;
                next = space + 1;
            } else {
                // Closing marks are pulled onto this line even though they pass `width`, so a line
                // can come out slightly wider than asked.
                while (next < para.size() && noLineStart(para, next))
                    next += utf8Length(static_cast<unsigned char>(para[next]));
                cut = next;
            }
            out += para.substr(at, cut - at);
            at = next;
            // A space that ended the paragraph was just skipped; breaking here avoids an empty
            // line after it.
            if (at >= para.size()) break;
            out += '\n';
        }
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, const Resources& resources)
    : renderer_(renderer), resources_(resources) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) Log::error(std::string("the text library did not start: ") + TTF_GetError());
}

TextCache::~TextCache() {
    for (auto& [k, e] : texts_)
        if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
    // Faces are closed through the by-file map because several paths in `fonts_` may share one
    // face, which must be closed once, and before TTF_Quit.
    for (auto& [file, f] : fontsByFile_) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

TTF_Font* TextCache::font(const std::string& fontPath, int pixelSize) {
    auto it = fonts_.find(fontPath);
    if (it == fonts_.end()) {
        auto found = resources_.findFont(fontPath);
        std::string file = found ? found->string() : std::string();
        TTF_Font* f = nullptr;
        if (file.empty()) {
            if (warned_.insert(fontPath).second)
                Log::warning("font " + fontPath + ": no font file found (install fonts-wqy-zenhei)");
        } else if (auto shared = fontsByFile_.find(file); shared != fontsByFile_.end()) {
            f = shared->second;
        } else {
            f = TTF_OpenFont(file.c_str(), pixelSize);
            if (!f && warned_.insert(fontPath).second)
                Log::warning("font " + fontPath + ": cannot open " + file + ": " + TTF_GetError());
            if (f) fontsByFile_[file] = f;
        }
        // A null is stored as well, so a path that failed is not searched for or opened again on
        // later calls.
        it = fonts_.emplace(fontPath, f).first;
    }
    TTF_Font* f = it->second;
    if (!f) {
        // Any font that did load draws the text rather than nothing.
        for (auto& [file, other] : fontsByFile_) {
            f = other;
            break;
        }
    }
    // The face is shared by all sizes and paths that use it, so its size is set on every call, not
    // just when it is opened.
    if (f && TTF_SetFontSize(f, pixelSize) != 0) return nullptr;
    return f;
}

TextTexture TextCache::render(const std::string& fontPath, int pixelSize, bool bold, const std::string& text,
                              int wrapWidth, int align) {
    if (!ttfReady_ || text.empty() || pixelSize <= 0) return {};
    // Clamped before the lookup, so requests for 500 and 400 pixels share one entry.
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    if (auto it = texts_.find(KeyView{fontPath, pixelSize, bold, text, wrapWidth, align});
        it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex;
    }
    TextTexture t;
    if (TTF_Font* f = font(fontPath, pixelSize)) {
        TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_CENTER);
        SDL_Color white{255, 255, 255, 255};
        // Lines broken here (wrapping length 0 then splits at the newlines only).
        std::string lines = wrapWidth > 0 ? wrapText(f, text, wrapWidth) : text;
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, lines.c_str(), white, 0);
        if (s) {
            t.texture = SDL_CreateTextureFromSurface(renderer_, s);
            t.width = s->w;
            t.height = s->h;
            SDL_FreeSurface(s);
            if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // A failed render is stored too, with a null texture: the same text is then not tried again
    // each frame until its entry expires.
    texts_[Key{fontPath, pixelSize, bold, text, wrapWidth, align}] = Entry{t, frame_};
    ++generation_;
    return t;
}

void TextCache::endFrame() {
    ++frame_;
    // Sweeping on every 30th frame keeps the walk over all texts rare. An entry last used at frame
    // 0 survives the sweep at 120, since 120 is not over the limit, and goes at 150.
    if (frame_ % 30 != 0) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.tex.texture) SDL_DestroyTexture(it->second.tex.texture);
            it = texts_.erase(it);
            ++generation_;
        } else {
            ++it;
        }
    }
}

}  // namespace engine
