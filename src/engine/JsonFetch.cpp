/*
 * Sorts a finished web request into one outcome, testing from the outside in: connection, status,
 * outer brackets, parsing, then the caller's shape. The first test that fails sets both the
 * outcome and the error text. fetchJson() hands the request to the web client and returns an
 * awaiter on a shared flag, which the client's callback raises after storing the sorted reply.
 */
#include "engine/JsonFetch.h"

#include <cctype>

#include "engine/Json.h"

namespace engine {

namespace {

// Enough of a body to recognise it in a log line.
std::string bodyStart(const std::string& body) {
    return body.substr(0, 200);
}

}  // namespace

bool looksLikeJson(std::string_view body) {
    // The cast is needed: isspace is undefined for negative values, which bytes above 127 become
    // where char is signed.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!body.empty() && space(body.front())) body.remove_prefix(1);
    while (!body.empty() && space(body.back())) body.remove_suffix(1);
    if (body.empty()) return false;
    // Only the two ends are compared, so "{oops}" passes here and fails in parseJson(), while a
    // bare "42" is turned away although it is valid JSON.
    return (body.front() == '{' && body.back() == '}') || (body.front() == '[' && body.back() == ']');
}

JsonReply classifyJson(HttpResponse response, const JsonShape& shape) {
    JsonReply reply;
    reply.response = std::move(response);
    // Bound to the stored copy, since the parameter has been moved from.
    const HttpResponse& r = reply.response;
    if (r.networkError) {
        reply.outcome = JsonFetchOutcome::NoAnswer;
        reply.error = r.error;
    } else if (!r.ok()) {
        reply.outcome = JsonFetchOutcome::BadStatus;
        reply.error = "HTTP " + std::to_string(r.status) + " " + bodyStart(r.body);
    } else if (!looksLikeJson(r.body)) {
        reply.outcome = JsonFetchOutcome::NotJson;
        reply.error = "the reply is not JSON: " + bodyStart(r.body);
    } else {
        reply.value = parseJson(r.body);  // refuses absurd nesting too
        if (!shape && reply.value.is_discarded()) {
            reply.outcome = JsonFetchOutcome::NotJson;
            reply.error = "the reply is not JSON: " + bodyStart(r.body);
        } else if (std::string why = shape ? shape(reply.value) : ""; !why.empty()) {
            reply.outcome = JsonFetchOutcome::WrongShape;
            reply.error = std::move(why);
        } else {
            reply.outcome = JsonFetchOutcome::Ok;
        }
    }
    return reply;
}

detail::WaitAwaiter fetchJson(Http& http, HttpRequest request, std::shared_ptr<JsonReply> into,
                              JsonShape shape) {
    auto signal = std::make_shared<bool>(false);
    // The callback holds its own shares of the flag and `into`, so both still exist whenever the
    // answer comes.
    http.get(std::move(request), [signal, into, shape = std::move(shape)](const HttpResponse& r) {
        if (into) *into = classifyJson(r, shape);
        *signal = true;
    });
    return waitSignal(signal);
}

}  // namespace engine
