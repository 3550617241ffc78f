#pragma once
// Reads one request head (request line and headers) from the bytes a connection has received so far.
// The server's endpoints take no body, so a request that announces one is refused (413) rather than
// read: the connection closes after the answer, which keeps the next request from being read out of
// the middle of a body. Bytes after the head belong to the next, pipelined request.
#include <cstddef>
#include <string>
#include <string_view>

#include "server/HttpMessage.h"

namespace server {

struct HttpParseResult {
    enum class Kind { Incomplete, Complete, Error };
    Kind kind = Kind::Incomplete;
    HttpRequest request;     // Complete: the request; Error: what could be read of it (for the log)
    size_t consumed = 0;     // bytes to drop from the buffer: the head, or blank lines before one
    int errorStatus = 0;     // Error: the status to answer with (the connection closes after it)
    std::string errorText;   // Error: the message for the answer's body
    bool keepAlive = false;  // Complete: the client allows another request on this connection
};

class HttpRequestParser {
public:
    // maxRequestBytes bounds the request address (414 beyond) and the headers (431 beyond).
    explicit HttpRequestParser(size_t maxRequestBytes) : maxRequestBytes_(maxRequestBytes) {}

    // Looks at the start of buffer. scanFrom is where an earlier call stopped looking for the end of
    // the head (it is updated), so bytes arriving one at a time are not scanned again and again.
    HttpParseResult parse(std::string_view buffer, size_t& scanFrom) const;
    HttpParseResult parse(std::string_view buffer) const {
        size_t from = 0;
        return parse(buffer, from);
    }

    // The decoded path of a request address ("/a%20b?x" gives "/a b"); malformed escapes stay as sent.
    static std::string decodePath(std::string_view target);

private:
    size_t maxRequestBytes_;
};

}  // namespace server
