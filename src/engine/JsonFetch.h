#pragma once
// A web request whose answer should be JSON, fetched and sorted in one step. Every online feature
// fails the same four ways -- no answer, an error status, a body that is not JSON, JSON of the
// wrong shape -- and each tells its player (and its log) which; this is where they are told apart.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Http.h"
#include "engine/Routine.h"

namespace engine {

enum class JsonFetchOutcome { Ok, NoAnswer, BadStatus, NotJson, WrongShape };

struct JsonReply {
    JsonFetchOutcome outcome = JsonFetchOutcome::NoAnswer;
    HttpResponse response;  // as it came
    nlohmann::json value;   // the parsed body; discarded when the body does not parse
    // Why it failed, for the debug log; empty when it did not:
    //   no answer: the web client's reason; bad status: "HTTP <status> <start of the body>";
    //   not JSON: "the reply is not JSON: <start of the body>"; wrong shape: the shape's reason.
    std::string error;
    bool ok() const { return outcome == JsonFetchOutcome::Ok; }
};

// Answers "" when the parsed body has the shape the caller wants, else why not. A body inside
// braces or brackets that does not parse reaches the shape as a discarded value (without a shape
// it is not JSON).
using JsonShape = std::function<std::string(const nlohmann::json& value)>;

// A body that starts and ends as an object or a list does, outer white space aside.
bool looksLikeJson(std::string_view body);

// Sorts one finished request; without a shape, any JSON value fits.
JsonReply classifyJson(HttpResponse response, const JsonShape& shape = {});

// Awaitable form for routines; `into` holds the sorted reply when the routine resumes. Build the
// request as a named local first: g++ 12 destroys a braced temporary inside a co_await expression
// twice.
//   auto reply = std::make_shared<JsonReply>();
//   HttpRequest request{url, 30};
//   co_await fetchJson(world.http(), request, reply, shape);
detail::WaitAwaiter fetchJson(Http& http, HttpRequest request, std::shared_ptr<JsonReply> into,
                              JsonShape shape = {});

}  // namespace engine
