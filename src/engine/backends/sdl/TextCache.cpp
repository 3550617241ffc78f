/*
 * Turns text into white textures and keeps each under the full set of inputs that shape it. A hit
 * only refreshes the entry's frame stamp; a miss picks and sizes a face, breaks the lines, renders
 * them and stores the result. The counter advanced at the end of each frame dates the entries, and
 * a periodic sweep drops those long unused. The cache owns the textures it hands out.
 */
#include "engine/backends/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/LineBreak.h"

namespace engine {

namespace {
constexpr int64_t kKeepFrames = 120;
constexpr int kMaxPixelSize = 400;
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, const Resources& resources)
    : renderer_(renderer), resources_(resources) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) Log::error(std::string("the text library did not start: ") + TTF_GetError());
}

TextCache::~TextCache() {
    // The renderer must still exist here, since destroying it frees its textures too.
    for (auto& [k, e] : texts_)
        if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
    // Closed through this map because several font paths may share one pointer, and before
    // TTF_Quit ends the library the faces depend on.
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
        // A null is stored too, so a path that failed is not searched for again.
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
    // One face serves all sizes, so the size is set on every call, not just on opening.
    if (f && TTF_SetFontSize(f, pixelSize) != 0) return nullptr;
    return f;
}

TextTexture TextCache::render(const std::string& fontPath, int pixelSize, bool bold, const std::string& text,
                              int wrapWidth, int align, const std::string& language) {
    if (!ttfReady_ || text.empty() || pixelSize <= 0) return {};
    // Clamped before the lookup, so sizes 400 and 500 share one entry.
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    // Empty results are found here as well: a text that could not be drawn is not tried again
    // while it stays in use.
    if (auto it = texts_.find(KeyView{fontPath, pixelSize, bold, text, wrapWidth, align, language});
        it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex;
    }
    TextTexture t;
    std::string lines = text;
    if (TTF_Font* f = font(fontPath, pixelSize)) {
        // The style stays on the shared face, so normal is set explicitly too, and before
        // measuring, as bold can change the widths.
        TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_CENTER);
        SDL_Color white{255, 255, 255, 255};
        // Lines broken here by the language's rules (wrapping length 0 then splits at the newlines
        // only).
        if (wrapWidth > 0) {
            std::string piece;
            lines = text::wrapText(text, language, wrapWidth, [&](std::string_view s) {
                // A view need not end in a null byte, which TTF_SizeUTF8 relies on.
                piece.assign(s);
                int w = 0, h = 0;
                return TTF_SizeUTF8(f, piece.c_str(), &w, &h) == 0 ? w : 0;
            });
        }
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, lines.c_str(), white, 0);
        if (s) {
            t.texture = SDL_CreateTextureFromSurface(renderer_, s);
            t.width = s->w;
            t.height = s->h;
            SDL_FreeSurface(s);
            if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        }
    }
    Entry& e = texts_[Key{fontPath, pixelSize, bold, text, wrapWidth, align, language}];
    e = Entry{t, std::move(lines), frame_};
    // Pointed at only once the string is in its final place; map nodes do not move, so it holds
    // until the entry is erased or replaced.
    e.tex.lines = &e.lines;
    ++generation_;
    return e.tex;
}

void TextCache::endFrame() {
    ++frame_;
    if (frame_ % 30 != 0) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        // With sweeps every 30 frames, a text last used at frame 1 survives frame 120 (age 119)
        // and goes at 150 (age 149).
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
