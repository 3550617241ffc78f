// What the server still reads of a request itself, after the HTTP library: the request address
// (origin or absolute form), the query's percent escapes and Content-Length values. Any bytes give an
// answer, never a crash; an address read once reads the same again; a whole escape is "%" and two hex
// digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/RequestTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto target = server::RequestTarget::parse(text)) {
        if (target->path.empty() || target->path.front() != '/') std::abort();
        if (target->path.size() + target->query.size() > text.size() + 1) std::abort();
        std::string origin = target->query.empty() ? target->path : target->path + "?" + target->query;
        auto again = server::RequestTarget::parse(origin);
        if (!again || again->path != target->path || again->query != target->query) std::abort();
    }
    bool whole = server::wholeEscapes(text);
    for (size_t i = 0; whole && i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 >= text.size()) std::abort();
    }
    if (auto length = server::contentLength(text)) {
        if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) std::abort();
        if (std::to_string(*length).size() > text.size()) std::abort();
    }
    return 0;
}
