/*
 * Looks headers up by name and helps handlers build their answers. Headers stay a plain list, so a
 * lookup is a linear search for the first match, shared by the request and response methods.
 * setHeader keeps a name from being listed twice; an entry appended to the list directly can
 * repeat a name, and lookups then see the first one.
 */
#include "server/HttpMessage.h"

#include <algorithm>

namespace server {

bool headerNameEquals(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. Only
    // ASCII letters are folded ('K', 75, becomes 'k', 107), whatever the locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

namespace {

template <typename Headers>
auto findHeader(Headers& headers, std::string_view name) {
    return std::find_if(headers.begin(), headers.end(),
                        [&](const auto& h) { return headerNameEquals(h.first, name); });
}

}  // namespace

// Returns a copy. An empty value and an absent header both give "", so use hasHeader to tell them
// apart.
std::string HttpRequest::header(std::string_view name) const {
    auto it = findHeader(headers, name);
    return it == headers.end() ? std::string{} : it->second;
}

bool HttpRequest::hasHeader(std::string_view name) const {
    return findHeader(headers, name) != headers.end();
}

// Setting "content-type" after "Content-Type" replaces the value and keeps the first spelling and
// position.
void HttpResponse::setHeader(std::string name, std::string value) {
    auto it = findHeader(headers, name);
    if (it != headers.end()) {
        it->second = std::move(value);
    } else {
        headers.emplace_back(std::move(name), std::move(value));
    }
}

bool HttpResponse::hasHeader(std::string_view name) const {
    return findHeader(headers, name) != headers.end();
}

std::string HttpResponse::header(std::string_view name) const {
    auto it = findHeader(headers, name);
    return it == headers.end() ? std::string{} : it->second;
}

void HttpResponse::setContent(std::string content, std::string contentType) {
    body = std::move(content);
    setHeader("Content-Type", std::move(contentType));
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 410:
            return "Gone";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        case 507:
            return "Insufficient Storage";
        default:
            // A status not listed above still gets a phrase: 204 gives "OK", 418 gives "Error".
            return status < 400 ? "OK" : "Error";
    }
}

}  // namespace server
