// Request heads: any bytes give a request, an error or "need more", never a crash; and reading the
// same bytes in pieces, as a slow client sends them, gives the same result as reading them at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/HttpRequestParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the size limit and the piece size; the rest is what the client sent.
    const size_t limit = 256 + (data[0] & 0x0f) * 64;
    const size_t piece = 1 + (data[0] >> 4);
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    server::HttpRequestParser parser(limit);

    auto whole = parser.parse(bytes);
    if (whole.kind == server::HttpParseResult::Kind::Complete) {
        if (whole.consumed == 0 || whole.consumed > bytes.size()) std::abort();
        if (whole.request.target.size() > limit || whole.request.target.empty() ||
            whole.request.target[0] != '/')
            std::abort();
    }
    if (whole.kind == server::HttpParseResult::Kind::Error && whole.errorStatus < 400) std::abort();

    std::string buffer;
    size_t scanFrom = 0;
    server::HttpParseResult last;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        buffer.append(bytes.substr(at, piece));
        last = parser.parse(buffer, scanFrom);
        if (last.kind != server::HttpParseResult::Kind::Incomplete) break;
        if (last.consumed > 0) {
            buffer.erase(0, last.consumed);
            scanFrom = 0;
        }
    }
    // Only a complete request is compared: an error may come earlier from a prefix (a too-long line).
    if (last.kind == server::HttpParseResult::Kind::Complete) {
        if (whole.kind != server::HttpParseResult::Kind::Complete) std::abort();
        if (last.request.method != whole.request.method || last.request.target != whole.request.target ||
            last.request.headers != whole.request.headers || last.keepAlive != whole.keepAlive)
            std::abort();
    }
    return 0;
}
