#include "server/StaticFiles.h"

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
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

// Already compressed kinds are stored as they are.
bool worthCompressing(const std::string& contentType) {
    return contentType.rfind("image/png", 0) != 0 && contentType.rfind("image/jpeg", 0) != 0 &&
           contentType.rfind("font/woff2", 0) != 0 && contentType != "application/gzip";
}

std::optional<std::string> gzip(const std::string& data) {
    z_stream stream{};
    // 15 + 16: a gzip wrapper rather than a bare zlib stream.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::string out(deflateBound(&stream, data.size()), '\0');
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

// 64-bit FNV-1a of the content: the same file gives the same tag across restarts.
std::string etagOf(const std::string& data) {
    uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : data) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

bool acceptsGzip(const std::string& acceptEncoding) {
    std::stringstream items(acceptEncoding);
    std::string item;
    while (std::getline(items, item, ',')) {
        std::string coding = item, params;
        if (size_t semi = item.find(';'); semi != std::string::npos) {
            coding = item.substr(0, semi);
            params = lower(item.substr(semi + 1));
        }
        coding = lower(trim(coding));
        if (coding != "gzip" && coding != "*") continue;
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
    answer.headers = {{"ETag", file.etag}, {"Cache-Control", "no-cache"}};
    if (file.gzipped) answer.headers.emplace_back("Vary", "Accept-Encoding");
    // If-None-Match may list several tags, or "*".
    if (!ifNoneMatch.empty() &&
        (trim(ifNoneMatch) == "*" || ifNoneMatch.find(file.etag) != std::string::npos)) {
        answer.status = 304;
        return answer;
    }
    if (file.gzipped && acceptsGzip(acceptEncoding)) {
        answer.headers.emplace_back("Content-Encoding", "gzip");
        answer.body = &*file.gzipped;
    } else {
        answer.body = &file.body;
    }
    return answer;
}

}  // namespace server
