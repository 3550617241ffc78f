#pragma once
// The web build's files, served by the server itself (--web-root), so one process serves the whole
// game: the page, its script, its WebAssembly and its packed assets, on the same origin as the API.
//
// Every regular file below the folder (but none whose name, or whose folder's name, starts with a
// dot: build-web/.cmake holds the build itself) is read once at start, with a gzip copy of the kinds that
// shrink, so serving is a lookup: no path from a request ever reaches the file system. A file the build
// compressed with brotli beforehand (hoglet.wasm.br beside hoglet.wasm: brotli's best takes seconds
// a file, too long for each start) is served to browsers that accept brotli, once it is checked to
// hold exactly that file; the .br files are not served under their own names. Answers carry the
// content type, an ETag of the encoding sent (each encoding is another body, so another tag; a 304
// for a matching If-None-Match) and "Cache-Control: no-cache": the names do not change between
// builds, so a browser keeps its copy but asks each time whether it is still current. Restart the
// server to serve a new build.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct StaticAnswer {
    int status = 200;  // 200, or 304 when the browser's copy is current
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;  // ETag, Cache-Control, Vary, Content-Encoding
    const std::string* body = nullptr;                         // the stored bytes; empty for a 304
};

class StaticFiles {
public:
    // Reads the folder; throws ConfigError when it is not a readable folder.
    explicit StaticFiles(const std::string& root);

    // The answer for a request of `path` ("/hoglet.html"), or nothing when there is no such file.
    // `acceptEncoding` and `ifNoneMatch` are the request's headers ("" when absent).
    std::optional<StaticAnswer> answer(const std::string& path, const std::string& acceptEncoding,
                                       const std::string& ifNoneMatch) const;

    size_t fileCount() const { return files_.size(); }
    static std::string contentTypeFor(const std::string& name);

private:
    struct File {
        std::string contentType;
        std::string etag;  // of the body as it is; the encodings' tags add "-gz", "-br"
        std::string body;
        std::optional<std::string> gzipped;
        std::optional<std::string> brotli;
    };
    std::map<std::string, File, std::less<>> files_;  // by path below the root, "/hoglet.html"
};

// True when an Accept-Encoding header value allows `coding` ("gzip" in "gzip", "deflate, gzip;q=0.5"
// or "*"; not in "gzip;q=0").
bool acceptsCoding(const std::string& acceptEncoding, const std::string& coding);
inline bool acceptsGzip(const std::string& acceptEncoding) {
    return acceptsCoding(acceptEncoding, "gzip");
}

}  // namespace server
