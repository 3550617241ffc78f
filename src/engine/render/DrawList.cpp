/*
 * Collects a frame's draw requests and reduces them to 64-bit hashes, so that frames or single
 * requests can be compared without keeping copies. The three fingerprints share one routine, which
 * feeds a running hash with the common fields and then those of the request's kind. The order of
 * feeding is part of the result.
 */
#include "engine/render/DrawList.h"

#include <cstring>
#include <functional>
#include <string_view>
#include <type_traits>

namespace engine {

namespace {

// Each field on its own, a 64-bit word at a time (no padding bytes; a float by its bits), strings by
// their text's own hash: every request of every frame is hashed, so this is kept cheap.
struct Hasher {
    uint64_t h = 14695981039346656037ull;
    void word(uint64_t v) {
        // Multiplying after each xor makes the order of words count; the shift then brings high
        // bits down, as a product carries only upwards.
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    void bytes(const void* data, size_t size) {
        text(std::string_view(static_cast<const char*>(data), size));
    }
    template <class T>
    void value(T v) {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(uint64_t));
        // Zeroed first, so the bytes a smaller value leaves unwritten are the same every time.
        uint64_t w = 0;
        std::memcpy(&w, &v, sizeof v);
        word(w);
    }
    void pair(float a, float b) {
        // The floats' bits (memcpy: the browser build's standard library has no std::bit_cast).
        uint32_t x = 0, y = 0;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        // Each float has its own half: (1, 0) gives 0x3F80000000000000 and (0, 1) gives
        // 0x3F800000.
        word(static_cast<uint64_t>(x) << 32 | y);
    }
    void rect(const Rect& r) {
        pair(r.x, r.y);
        pair(r.w, r.h);
    }
    void color(const Color& c) {
        pair(c.r, c.g);
        pair(c.b, c.a);
    }
    void text(std::string_view s) {
        word(s.size());
        // std::hash promises equal results only within one run of the program, so fingerprints
        // must not be stored or compared between runs.
        word(std::hash<std::string_view>{}(s));
    }
};

}  // namespace

DrawRequest& DrawList::add(DrawRequest::Kind kind, Rect bounds, Color color, Rect clip) {
    // The reference returned is good only until the next add, which may move the whole vector.
    // Fields not set here keep their defaults for the caller to fill.
    DrawRequest& r = requests_.emplace_back();
    r.kind = kind;
    r.bounds = bounds;
    r.color = color;
    r.clip = clip;
    return r;
}

namespace {

void hashRequest(Hasher& h, const DrawRequest& r, bool withPath = true) {
    h.value(r.kind);
    h.rect(r.bounds);
    h.color(r.color);
    h.rect(r.clip);
    // Only what the kind uses is hashed. A new field that alters the picture must be added to its
    // case, or a change in it would pass for an unchanged frame.
    switch (r.kind) {
        case DrawRequest::Kind::Fill:
            h.value(r.background);
            break;
        case DrawRequest::Kind::Image:
            // Leaving the path out affects this kind alone; the others hash theirs regardless.
            if (withPath) h.text(r.path);
            h.value(r.pixelSize.x);
            h.value(r.pixelSize.y);
            h.value(r.angle);
            h.value(r.flipX);
            h.value(r.flipY);
            h.value(r.mayBeOpaque);
            h.value(r.preserveAspect);
            h.value(r.hidesBackground);
            break;
        case DrawRequest::Kind::NineSlice:
            h.text(r.path);
            h.bytes(r.margins, sizeof r.margins);
            h.value(r.scale);
            break;
        case DrawRequest::Kind::Text:
            h.text(r.path);
            h.text(r.text);
            h.value(r.scale);
            h.value(r.fontPixels);
            h.value(r.wrapWidth);
            h.value(r.align);
            h.value(r.valign);
            h.value(r.bold);
            h.color(r.plate);
            h.value(r.platePad);
            h.value(r.platePadX);
            h.text(r.platePath);
            h.bytes(r.margins, sizeof r.margins);
            h.value(r.plateScale);
            h.text(r.language);
            h.value(r.minPixels);
            break;
        case DrawRequest::Kind::Picture:
            // The owner and version stand for the picture's bytes, which are not read here: new
            // bytes need a new version to be noticed.
            h.value(r.owner);
            h.value(r.version);
            break;
        case DrawRequest::Kind::Outline:
            h.value(r.thickness);
            break;
    }
}

}  // namespace

uint64_t DrawList::fingerprint() const {
    Hasher h;
    // The count goes in first, so a list of one request does not simply repeat that request's own
    // fingerprint.
    h.value(requests_.size());
    for (const DrawRequest& r : requests_) hashRequest(h, r);
    return h.h;
}

uint64_t DrawList::fingerprint(const DrawRequest& request) {
    Hasher h;
    hashRequest(h, request);
    return h.h;
}

uint64_t DrawList::fingerprintBesidesImage(const DrawRequest& request) {
    Hasher h;
    hashRequest(h, request, false);
    return h.h;
}

}  // namespace engine
