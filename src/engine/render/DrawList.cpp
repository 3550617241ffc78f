#include "engine/render/DrawList.h"

#include <cstring>
#include <type_traits>

namespace engine {

namespace {

// FNV-1a over each field on its own: no padding bytes, and strings by their text.
struct Hasher {
    uint64_t h = 14695981039346656037ull;
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void value(T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void rect(const Rect& r) {
        value(r.x);
        value(r.y);
        value(r.w);
        value(r.h);
    }
    void color(const Color& c) {
        value(c.r);
        value(c.g);
        value(c.b);
        value(c.a);
    }
    void text(const std::string& s) {
        value(s.size());
        bytes(s.data(), s.size());
    }
};

}  // namespace

DrawRequest& DrawList::add(DrawRequest::Kind kind, Rect bounds, Color color, Rect clip) {
    DrawRequest& r = requests_.emplace_back();
    r.kind = kind;
    r.bounds = bounds;
    r.color = color;
    r.clip = clip;
    return r;
}

namespace {

void hashRequest(Hasher& h, const DrawRequest& r) {
    h.value(r.kind);
    h.rect(r.bounds);
    h.color(r.color);
    h.rect(r.clip);
    switch (r.kind) {
        case DrawRequest::Kind::Fill:
            h.value(r.background);
            break;
        case DrawRequest::Kind::Image:
            h.text(r.path);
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
            break;
        case DrawRequest::Kind::Picture:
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
    h.value(requests_.size());
    for (const DrawRequest& r : requests_) hashRequest(h, r);
    return h.h;
}

uint64_t DrawList::fingerprint(const DrawRequest& request) {
    Hasher h;
    hashRequest(h, request);
    return h.h;
}

}  // namespace engine
