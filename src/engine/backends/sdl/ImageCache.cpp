/*
 * Turns image files, SVG text and encoded picture bytes into SDL textures and keeps them until
 * they go unused. A request by path first resolves to a lasting Source, then looks for a texture
 * of the exact size, then in the disk cache, and otherwise rasterises or loads one; picture bytes
 * go through picture, with one texture per owner. New surfaces all pass through fromSurface, which
 * numbers the texture and may hash its tiles for differingTiles. endFrame advances the frame
 * counter that both the steady-size test and the eviction depend on.
 */
#include "engine/backends/sdl/ImageCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

#include "engine/CheckedCast.h"
#include "engine/Log.h"
#include "engine/RasterCache.h"
#include "engine/Resources.h"

namespace engine {

namespace {

constexpr int kMaxTexture = 4096;
constexpr int64_t kKeepFrames = 300;  // an unused texture goes after about five seconds
// Cannot collide with a real step, since the steps of SVGs never go below -24.
constexpr int kNatural = INT_MIN;     // the size step of an image that is not rasterised
// The drawing size of an SVG: its width/height attributes, else its view box.
bool svgSize(const std::string& text, float& w, float& h) {
    std::smatch m;
    // Only the first 2000 characters are searched, which bounds the work of the regular
    // expressions on a long drawing.
    auto head = text.substr(0, std::min<size_t>(text.size(), 2000));
    static const std::regex viewBox(
        R"(viewBox\s*=\s*"\s*[-\d.]+[\s,]+[-\d.]+[\s,]+([\d.]+)[\s,]+([\d.]+)\s*")");
    static const std::regex width(R"(<svg[^>]*\swidth\s*=\s*"([\d.]+)(px)?")");
    static const std::regex height(R"(<svg[^>]*\sheight\s*=\s*"([\d.]+)(px)?")");
    std::smatch mw, mh;
    // Both attributes must match, as a bare number or in px. A width of "100%" does not match, so
    // the view box decides instead.
    if (std::regex_search(head, mw, width) && std::regex_search(head, mh, height)) {
        w = std::stof(mw[1]);
        h = std::stof(mh[1]);
    } else if (std::regex_search(head, m, viewBox)) {
        w = std::stof(m[1]);
        h = std::stof(m[2]);
    } else {
        return false;
    }
    // A zero side is refused because image divides by both sides to find the scale.
    return w > 0 && h > 0;
}

}  // namespace

// Takes ownership of the surface and frees it on the way out, so callers must not touch it
// afterwards. A null surface gives an empty texture, which lets callers pass on a failed load
// unchecked.
ImageTexture ImageCache::fromSurface(SDL_Surface* surface) {
    ImageTexture t;
    if (!surface) return t;
    t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    t.width = surface->w;
    t.height = surface->h;
    t.serial = nextSerial_++;
    const bool tiled =
        t.texture && surface->format->BytesPerPixel == 4 && TileHashes::worthTiling(t.width, t.height);
    if (surface->format->Amask == 0 && !tiled) {
        t.opaque = true;
    } else if (surface->format->BytesPerPixel == 4 && SDL_LockSurface(surface) == 0) {
        // One look at the pixels: a full-screen opaque picture need not be blended every frame, and a
        // big one gets its tiles' hashes, to tell later which parts of it another frame changes.
        Uint32 a = surface->format->Amask;
        t.opaque = true;
        TileHashes tiles = tiled ? TileHashes(t.width, t.height) : TileHashes();
        const auto* px = static_cast<const uint8_t*>(surface->pixels);
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(px + static_cast<size_t>(y) * surface->pitch);
            if (t.opaque && a != 0) {
                for (int x = 0; x < surface->w; ++x)
                    if ((row[x] & a) != a) {
                        t.opaque = false;
                        break;
                    }
            }
            // Without tiles the scan can stop after the first row with a transparent pixel. With
            // tiles each row must still be hashed, even once the picture is known not to be
            // opaque.
            if (!tiled) {
                if (!t.opaque) break;
                continue;
            }
            tiles.addRow(y, row);
        }
        SDL_UnlockSurface(surface);
        if (tiled) {
            tiles_.emplace(t.serial, std::move(tiles));
            t.tiled = true;
        }
    }
    SDL_FreeSurface(surface);
    if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    return t;
}

// The hashes go with the texture, so differingTiles answers false for a serial whose texture has
// been dropped. Erasing serial 0 does nothing, as numbering starts at 1.
void ImageCache::destroy(const ImageTexture& t) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    tiles_.erase(t.serial);
}

bool ImageCache::differingTiles(uint64_t was, uint64_t now, std::vector<PixelBox>& out) const {
    out.clear();
    // Serial 0 is that of an empty ImageTexture, which has no tiles to compare.
    if (was == 0 || now == 0) return false;
    auto a = tiles_.find(was), b = tiles_.find(now);
    if (a == tiles_.end() || b == tiles_.end()) return false;
    return TileHashes::differing(a->second, b->second, out);
}

// A disabled disk cache is stored as null, so the rest of the class only has to test the pointer.
ImageCache::ImageCache(SDL_Renderer* renderer, const Resources& resources, const RasterCache* disk)
    : renderer_(renderer), resources_(resources), disk_(disk && disk->enabled() ? disk : nullptr) {}

// The renderer must still exist here, because SDL frees a renderer's textures together with it.
ImageCache::~ImageCache() {
    for (auto& [key, e] : sized_) destroy(e.tex);
    for (auto& [key, e] : exact_) destroy(e.tex);
    for (auto& [key, p] : pictures_) destroy(p.entry.tex);
}

void ImageCache::warnOnce(const std::string& path, const std::string& why) {
    if (warned_.insert(path).second) Log::warning("image " + path + ": " + why);
}

// Looks a path up on disk once and remembers the outcome, including a failure. The returned
// reference stays valid when more paths are added, because an unordered_map does not move its
// elements on rehashing; the texture maps rely on this by using the address as a key.
ImageCache::Source& ImageCache::source(const std::string& path) {
    auto it = sources_.find(path);
    if (it != sources_.end()) return it->second;
    Source s;
    if (auto file = resources_.findImage(path)) {
        s.file = file->string();
        s.svg = file->extension() == ".svg";
        if (s.svg) {
            std::ifstream in(*file, std::ios::binary);
            s.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            std::string text(s.bytes.begin(), s.bytes.end());
            s.found = !s.bytes.empty() && svgSize(text, s.w, s.h);
            if (disk_) {
                // Another SDL_image may rasterise differently: its version is part of the key.
                SDL_version v;
                SDL_IMAGE_VERSION(&v);
                std::string salt = "SDL_image " + std::to_string(v.major) + "." + std::to_string(v.minor) +
                                   "." + std::to_string(v.patch);
                s.hash = RasterCache::contentHash(text, salt);
            }
            if (!s.found) warnOnce(path, "not a drawable SVG (" + s.file + ")");
        } else {
            s.found = true;  // the size is known once loaded
        }
    } else {
        warnOnce(path, "not found");
    }
    return sources_.emplace(path, std::move(s)).first->second;
}

bool ImageCache::naturalSize(const std::string& path, float& w, float& h) {
    Source& s = source(path);
    if (!s.found) return false;
    // The size of a non-SVG is learned by loading it. The 1 x 1 passed here has no effect on the
    // texture, since such images are always loaded at their own size. The size stays in the Source
    // after the texture is evicted, so this load is not repeated.
    if (!s.svg && s.w <= 0) {
        auto t = image(path, 1, 1);
        if (!t) return false;
    }
    w = s.w;
    h = s.h;
    return true;
}

// Draws the SVG text at the given size; a height of 0 lets SDL_image derive it from the aspect
// ratio. With keepOnDisk the pixels are also handed to the disk cache, and a failure to store them
// costs only a debug line, not the texture.
ImageTexture ImageCache::rasterise(Source& s, int width, int height, bool keepOnDisk) {
    SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    // IMG_LoadSizedSVG_RW leaves the stream open, so it is closed here.
    if (rw) SDL_RWclose(rw);
    if (surface && keepOnDisk && disk_) {
        // Converted to the layout in which fromDisk reads the pixels back. If the conversion
        // fails, the original surface is still used and nothing is stored.
        if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)) {
            SDL_FreeSurface(surface);
            surface = rgba;
            // Packed without gaps: a surface's pitch may be wider than its row of pixels, so the
            // rows are copied one by one.
            std::vector<uint8_t> pixels(static_cast<size_t>(surface->w) * surface->h * 4);
            const auto* src = static_cast<const uint8_t*>(surface->pixels);
            for (int y = 0; y < surface->h; ++y)
                std::memcpy(pixels.data() + static_cast<size_t>(y) * surface->w * 4,
                            src + static_cast<size_t>(y) * surface->pitch,
                            static_cast<size_t>(surface->w) * 4);
            if (!disk_->store(s.hash, surface->w, surface->h, pixels))
                Log::debug("cannot keep a rasterised picture in " +
                           disk_->fileFor(s.hash, surface->w, surface->h).string());
        }
    }
    return fromSurface(surface);
}

ImageTexture ImageCache::fromDisk(Source& s, int width, int height) {
    auto pixels = disk_->load(s.hash, width, height);
    if (!pixels) return {};
    // The surface borrows the memory of `pixels` instead of copying it. That works because
    // fromSurface uploads and frees the surface before `pixels` goes out of scope.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels->data(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    return fromSurface(surface);
}

// Returns a copy of the cache entry; the cache keeps ownership of the texture, which may be
// destroyed by a later endFrame. An SVG tries the exact size first and falls through to a size
// step when the size is not yet steady or the exact drawing failed.
ImageTexture ImageCache::image(const std::string& path, float pixelW, float pixelH) {
    if (path.empty()) return {};
    Source& s = source(path);
    if (!s.found) return {};
    if (s.svg) {
        int ew = std::clamp(roundedTo<int>(pixelW), 1, kMaxTexture);
        int eh = std::clamp(roundedTo<int>(pixelH), 1, kMaxTexture);
        auto exactKey = std::make_tuple(static_cast<const Source*>(&s), ew, eh);
        if (auto it = exact_.find(exactKey); it != exact_.end()) {
            it->second.lastUsed = frame_;
            return it->second.tex;
        }
        auto keepExact = [&](ImageTexture t) {
            t.naturalW = s.w;
            t.naturalH = s.h;
            exact_[exactKey] = Entry{t, frame_};
            ++generation_;
            return t;
        };
        // Kept from an earlier run: as cheap as any texture, so used at once.
        if (disk_ && !notOnDisk_.count(exactKey)) {
            ImageTexture t = fromDisk(s, ew, eh);
            if (t) return keepExact(t);
            // A miss is remembered for as long as the cache lives, so the disk is asked once per
            // image and size instead of on every request.
            notOnDisk_.insert(exactKey);
        }
        // Steady: the same size as in the previous frame (however often it is asked for per frame).
        if (s.lastFrame != frame_) {
            s.prevW = s.lastW;
            s.prevH = s.lastH;
            s.lastW = ew;
            s.lastH = eh;
            s.lastFrame = frame_;
        }
        bool steady = s.prevW == ew && s.prevH == eh;
        if (steady) {
            ImageTexture t = rasterise(s, ew, eh, true);
            if (t) return keepExact(t);
        }
    }
    int step = kNatural;
    if (s.svg) {
        // Size steps of a quarter octave: at most 19% more pixels than drawn.
        float scale = std::max({pixelW / s.w, pixelH / s.h, 1.0f / 64});
        // For a 100 wide SVG drawn 130 wide, log2(1.3) * 4 is about 1.51, so the step is 2: a
        // scale of 1.414 and a texture 142 wide. The small subtraction stops rounding noise from
        // lifting a scale that sits right on a step to the next one.
        step = ceilTo<int>(std::log2(scale) * 4 - 1e-4f);
        // Steps down until the longer side fits within kMaxTexture, so the height that follows
        // from the width stays within it too.
        float limit = kMaxTexture / std::max(s.w, s.h);
        while (step > -24 && std::exp2(static_cast<float>(step) / 4) > limit) --step;
    }
    // Images that are not SVGs share the one key kNatural, so each has a single texture whatever
    // size it is drawn at.
    auto key = std::make_pair(static_cast<const Source*>(&s), step);
    if (auto it = sized_.find(key); it != sized_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex;
    }
    ImageTexture t;
    if (s.svg) {
        float scale = std::exp2(static_cast<float>(step) / 4);
        // Step sizes are not written to disk, as they only serve while the size is changing.
        t = rasterise(s, std::clamp(ceilTo<int>(s.w * scale), 1, kMaxTexture), 0);
    } else {
        t = fromSurface(IMG_Load(s.file.c_str()));
        if (t) {
            s.w = static_cast<float>(t.width);
            s.h = static_cast<float>(t.height);
        }
    }
    if (!t) {
        warnOnce(path, std::string("cannot be drawn (") + s.file + "): " + IMG_GetError());
        // Marks the source as failed for good: later requests return at the top and do not try the
        // file again.
        s.found = false;
        return {};
    }
    t.naturalW = s.w;
    t.naturalH = s.h;
    sized_[key] = Entry{t, frame_};
    ++generation_;
    return t;
}

namespace {

// `surface` scaled down to `w` x `h` (both no larger than its own), smoothly: halved while it is
// more than twice the size, then stretched the rest of the way (one linear stretch of a big
// downscale would skip most of the pixels). Takes the surface; null when SDL cannot.
SDL_Surface* shrunk(SDL_Surface* surface, int w, int h) {
    // SDL_SoftStretchLinear needs both surfaces in the same 32-bit format, hence the conversion
    // before the first step.
    SDL_Surface* at = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    while (at && (at->w != w || at->h != h)) {
        // Each side halves on its own and goes straight to its target once half would be too
        // small. From 4000 x 3000 to 300 x 200 the steps are 2000 x 1500, 1000 x 750, 500 x 375
        // and 300 x 200.
        int nextW = at->w / 2 >= w ? at->w / 2 : w, nextH = at->h / 2 >= h ? at->h / 2 : h;
        SDL_Surface* next = SDL_CreateRGBSurfaceWithFormat(0, nextW, nextH, 32, SDL_PIXELFORMAT_ARGB8888);
        if (next && SDL_SoftStretchLinear(at, nullptr, next, nullptr) != 0) {
            SDL_FreeSurface(next);
            next = nullptr;
        }
        SDL_FreeSurface(at);
        // A failed step leaves null here, which ends the loop and is returned.
        at = next;
    }
    return at;
}

}  // namespace

ImageTexture ImageCache::picture(uint64_t owner, int version, const std::vector<unsigned char>& bytes,
                                 float pixelW, float pixelH) {
    // Sizes are compared after rounding to whole pixels, so tiny changes in a float size do not
    // decode the picture again.
    const int drawnW = std::max(0, roundedTo<int>(pixelW)), drawnH = std::max(0, roundedTo<int>(pixelH));
    auto it = pictures_.find(owner);
    if (it != pictures_.end()) {
        PictureEntry& p = it->second;
        if (p.version == version && (p.drawnW == drawnW && p.drawnH == drawnH)) {
            p.entry.lastUsed = frame_;
            return p.entry.tex;
        }
        destroy(p.entry.tex);
        pictures_.erase(it);
    }
    ImageTexture t;
    if (!bytes.empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // The 1 makes SDL_image close the stream itself, on failure as well.
        SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
        if (!surface) {
            Log::warning(std::string("a downloaded picture cannot be decoded: ") + IMG_GetError());
        } else {
            // Drawn smaller than it is (never larger): kept at the size drawn.
            if (drawnW > 0 && drawnH > 0 && surface->w >= drawnW && surface->h >= drawnH &&
                (surface->w > drawnW || surface->h > drawnH))
                surface = shrunk(surface, drawnW, drawnH);
            t = fromSurface(surface);
        }
    }
    t.naturalW = static_cast<float>(t.width);
    t.naturalH = static_cast<float>(t.height);
    // Remembered even when broken, so a bad picture is reported once, not every frame.
    pictures_[owner] = PictureEntry{version, drawnW, drawnH, Entry{t, frame_}};
    ++generation_;
    return t;
}

// Sweeps every 60 frames, so a texture outlives its 300 frames by a little: one last used in frame
// 10 is kept at frame 300 (290 unused) and dropped at 360 (350 unused). Sources are never swept,
// because their addresses are keys.
void ImageCache::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = sized_.begin(); it != sized_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            destroy(it->second.tex);
            it = sized_.erase(it);
            ++generation_;
        } else {
            ++it;
        }
    }
    for (auto it = exact_.begin(); it != exact_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            destroy(it->second.tex);
            it = exact_.erase(it);
            ++generation_;
        } else {
            ++it;
        }
    }
    // Broken pictures are swept too; if the owner asks again after that, the bytes are decoded and
    // the warning logged once more.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (frame_ - it->second.entry.lastUsed > kKeepFrames) {
            destroy(it->second.entry.tex);
            it = pictures_.erase(it);
            ++generation_;
        } else {
            ++it;
        }
    }
}

}  // namespace engine
