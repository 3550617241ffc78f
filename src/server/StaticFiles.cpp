#include "server/StaticFiles.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/Config.h"
#include "server/ServerLog.h"

namespace server {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char above 0x7F may be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
    size_t a = text.find_first_not_of(" \t");
    // Text of nothing but blanks gives an empty string; past this point the second search is sure
    // to find something.
    if (a == std::string::npos) return {};
    size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

// Already compressed kinds are stored as they are.
bool worthCompressing(const std::string& contentType) {
    // rfind with position 0 looks only at the start, so this is a prefix test that also matches a
    // type with parameters behind it.
    return contentType.rfind("image/png", 0) != 0 && contentType.rfind("image/jpeg", 0) != 0 &&
           contentType.rfind("font/woff2", 0) != 0 && contentType != "application/gzip";
}

// Compresses in a single call at the highest level, whose cost is paid once at start and not per
// request. On failure it gives nothing, and the file is then served plain.
std::optional<std::string> gzip(const std::string& data) {
    z_stream stream{};
    // 15 + 16: a gzip wrapper rather than a bare zlib stream.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    // deflateBound is the largest size the result can have, so one deflate call with Z_FINISH has
    // room to end the stream.
    std::string out(deflateBound(&stream, data.size()), '\0');
    // next_in may not be const in zlib's struct, but deflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&stream, Z_FINISH);
    size_t written = stream.total_out;
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

// The file a .br beside it holds, when it holds exactly `original` (a .br left from an older build
// does not).
bool brotliHolds(const std::string& packed, const std::string& original) {
    std::string out(original.size(), '\0');
    size_t size = out.size();
    if (BrotliDecoderDecompress(packed.size(), reinterpret_cast<const uint8_t*>(packed.data()), &size,
                                reinterpret_cast<uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS)
        return false;
    return size == original.size() && out == original;
}

// 64-bit FNV-1a of the content: the same file gives the same tag across restarts.
std::string etagOf(const std::string& data) {
    uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : data) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    // Two quotes, sixteen hex digits and the closing zero take 19 bytes. The quotes belong to the
    // tag as HTTP writes it.
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

// Whether an If-None-Match value lists `tag` (whole, weak or strong: "W/" compares the same).
bool listsTag(const std::string& ifNoneMatch, const std::string& tag) {
    std::stringstream items(ifNoneMatch);
    std::string item;
    while (std::getline(items, item, ',')) {
        item = trim(item);
        if (item.rfind("W/", 0) == 0) item = item.substr(2);
        if (item == tag) return true;
    }
    return false;
}

}  // namespace

bool acceptsCoding(const std::string& acceptEncoding, const std::string& wanted) {
    std::stringstream items(acceptEncoding);
    std::string item;
    while (std::getline(items, item, ',')) {
        std::string coding = item, params;
        if (size_t semi = item.find(';'); semi != std::string::npos) {
            coding = item.substr(0, semi);
            params = lower(item.substr(semi + 1));
        }
        coding = lower(trim(coding));
        if (coding != wanted && coding != "*") continue;
        // "q=0" (or 0.0, 0.00...) refuses the coding.
        std::string q = trim(params);
        if (q.rfind("q=", 0) == 0) {
            std::string value = q.substr(2);
            if (!value.empty() && value.find_first_not_of("0.") == std::string::npos) continue;
        }
        return true;
    }
    return false;
}

std::string StaticFiles::contentTypeFor(const std::string& name) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},
        {".woff2", "font/woff2"},
        {".webmanifest", "application/manifest+json"},
    };
    // extension() keeps the dot and takes the last part only: "App.JS" is looked up as ".js", and
    // a name without an extension as "", which falls back to plain bytes.
    auto it = types.find(lower(fs::path(name).extension().string()));
    return it == types.end() ? "application/octet-stream" : it->second;
}

StaticFiles::StaticFiles(const std::string& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) throw ConfigError("web root " + root + " is not a folder");
    const fs::path realRoot = fs::canonical(root, ec);
    if (ec) throw ConfigError("cannot read the web root " + root + ": " + ec.message());
    std::string base = root;  // "build-web/" lists its files as "build-web/hoglet.html" too
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    fs::recursive_directory_iterator it(base, fs::directory_options::skip_permission_denied, ec), end;
    if (ec) throw ConfigError("cannot read the web root " + root + ": " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) throw ConfigError("cannot read the web root " + root + ": " + ec.message());
        // Dot-named files and folders are the build's or the editor's own (build-web/.cmake, .git):
        // never served, and not even read.
        if (it->path().filename().string().front() == '.') {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        if (it->path().extension() == ".br") continue;  // a compressed copy, read with its file
        // Only a file whose real path lies inside the root: a link out of it (to /etc/passwd, to the
        // database) is never served, one to another file of the build is.
        fs::path real = fs::canonical(it->path(), ec);
        if (ec || !fs::is_regular_file(real, ec)) continue;
        auto inside = fs::relative(real, realRoot, ec);
        if (ec || inside.empty() || *inside.begin() == "..") {
            ServerLog::warning("web root: not serving " + it->path().string() + ", whose real path " +
                               real.string() + " is outside " + realRoot.string());
            continue;
        }
        std::ifstream in(real, std::ios::binary);
        if (!in) throw ConfigError("cannot read " + it->path().string());
        std::ostringstream content;
        content << in.rdbuf();
        File file;
        file.body = content.str();
        file.contentType = contentTypeFor(it->path().filename().string());
        file.etag = etagOf(file.body);
        if (worthCompressing(file.contentType) && file.body.size() > 256) {
            auto packed = gzip(file.body);
            if (packed && packed->size() < file.body.size()) file.gzipped = std::move(*packed);
        }
        fs::path brPath = it->path();
        brPath += ".br";
        if (fs::is_regular_file(brPath, ec)) {
            fs::path brReal = fs::canonical(brPath, ec);
            auto brInside = ec ? fs::path() : fs::relative(brReal, realRoot, ec);
            std::ifstream br(brReal, std::ios::binary);
            std::ostringstream packed;
            if (!ec && !brInside.empty() && *brInside.begin() != ".." && br) packed << br.rdbuf();
            if (!packed.str().empty() && brotliHolds(packed.str(), file.body))
                file.brotli = packed.str();
            else
                ServerLog::warning("web root: " + brPath.string() + " does not hold " + it->path().string() +
                                   " (left from another build?): serving that file without brotli");
        }
        files_["/" + it->path().lexically_relative(base).generic_string()] = std::move(file);
    }
}

std::optional<StaticAnswer> StaticFiles::answer(const std::string& path, const std::string& acceptEncoding,
                                                const std::string& ifNoneMatch) const {
    // Names are looked up, never opened; a ".." (however the address spelt it) names nothing here.
    if (path.find("/../") != std::string::npos ||
        (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0) ||
        path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    const File& file = it->second;
    StaticAnswer answer;
    answer.contentType = file.contentType;
    // The encoding sent: brotli (the smallest) or gzip where the browser takes it, else the file.
    const std::string* body = &file.body;
    std::string etag = file.etag, coding;
    if (file.brotli && acceptsCoding(acceptEncoding, "br")) {
        body = &*file.brotli;
        coding = "br";
    } else if (file.gzipped && acceptsGzip(acceptEncoding)) {
        body = &*file.gzipped;
        coding = "gzip";
    }
    // Each encoding is another body, so it has its own tag ("...-br"): a cache that holds one never
    // takes it for another.
    if (!coding.empty()) etag.insert(etag.size() - 1, coding == "br" ? "-br" : "-gz");
    answer.headers = {{"ETag", etag}, {"Cache-Control", "no-cache"}};
    if (file.gzipped || file.brotli) answer.headers.emplace_back("Vary", "Accept-Encoding");
    // If-None-Match may list several tags, or "*".
    if (!ifNoneMatch.empty() && (trim(ifNoneMatch) == "*" || listsTag(ifNoneMatch, etag))) {
        answer.status = 304;
        return answer;
    }
    if (!coding.empty()) answer.headers.emplace_back("Content-Encoding", coding);
    answer.body = body;
    return answer;
}

}  // namespace server
