#pragma once
// One HTTP request as the server's handlers see it, and the answer they build. The listener fills the
// request from what the HTTP library parsed and writes the answer back; nothing here touches a socket.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// Header names compare without regard to case; values are kept as sent, without surrounding blanks.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

bool headerNameEquals(std::string_view a, std::string_view b);

struct HttpRequest {
    std::string method;  // "GET", "HEAD", ... (checked to be an HTTP token)
    std::string target;  // the request address as sent: path and query
    std::string path;    // the part before "?", percent escapes decoded
    std::string query;   // the part after "?", still encoded ("" when there is none)
    // The query's parameters in order, decoded by the HTTP library ("+" a space, "%xx" a byte); a
    // parameter without "=" has the value "".
    std::vector<std::pair<std::string, std::string>> arguments;
    bool malformedQuery = false;  // a "%" in the query not followed by two hex digits
    int minorVersion = 1;         // HTTP/1.0 or HTTP/1.1
    HttpHeaders headers;
    std::string peer;              // the address the connection comes from
    std::string client;            // whom the request is for: the peer, or the client a trusted proxy names
    bool metricsListener = false;  // arrived on the separate metrics address
    std::string requestId;         // in the access line and the X-Request-Id answer header

    // The first value of a header, or "" when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    std::string body;
    bool omitBody = false;  // a HEAD answer: the headers of the GET answer, no body
    bool close = false;     // the connection closes after this answer

    void setHeader(std::string name, std::string value);
    bool hasHeader(std::string_view name) const;
    std::string header(std::string_view name) const;
    void setContent(std::string content, std::string contentType);
};

// The reason phrase of a status line ("OK", "Not Found", ...).
const char* reasonPhrase(int status);

}  // namespace server
