// Sorting a web reply that should be JSON: the body test, and each way a reply fails.
#include <gtest/gtest.h>

#include "engine/JsonFetch.h"

namespace {

using engine::JsonFetchOutcome;

TEST(JsonFetch, BodiesThatLookLikeJson) {
    // The test looks at the outer brackets after trimming white space, not at the grammar, which
    // is why "{not json but shaped}" passes. A lone "{" fails, so one character cannot serve as
    // both ends.
    for (const char* good : {"{}", "[]", "  {\"a\":1}\n", "\t[1,2]\r\n", "{not json but shaped}"})
        EXPECT_TRUE(engine::looksLikeJson(good)) << good;
    for (const char* bad : {"", "   ", "{", "[}", "null", "\"text\"", "<html>{}</html>", "{}x"})
        EXPECT_FALSE(engine::looksLikeJson(bad)) << bad;
}

TEST(JsonFetch, EachFailureIsToldApartAndSaysWhy) {
    // The caller here wants a list.
    engine::JsonShape list = [](const nlohmann::json& v) {
        // A shape returns an empty string to accept the value, or the reason for refusing it. It
        // also receives the discarded value of a failed parse, so the caller can word that error.
        return v.is_discarded() ? "does not parse" : v.is_array() ? "" : "not a list";
    };
    struct Case {
        bool networkError;
        long status;
        std::string body;
        bool withShape;
        JsonFetchOutcome outcome;
        std::string error;
    };
    const std::string longBody = "<" + std::string(300, 'x') + ">";
    // The rows follow the order of the checks: no answer, status, brackets, then parsing and
    // shape. A bad status therefore wins over a good body, and "{broken}" is WrongShape with a
    // shape but NotJson without one.
    for (const auto& c : std::vector<Case>{
             {true, 0, "", true, JsonFetchOutcome::NoAnswer, "refused"},
             {false, 500, "[1]", true, JsonFetchOutcome::BadStatus, "HTTP 500 [1]"},
             {false, 199, "[1]", true, JsonFetchOutcome::BadStatus, "HTTP 199 [1]"},
             {false, 200, longBody, true, JsonFetchOutcome::NotJson,
              "the reply is not JSON: " + longBody.substr(0, 200)},
             {false, 200, "", true, JsonFetchOutcome::NotJson, "the reply is not JSON: "},
             {false, 200, "{broken}", true, JsonFetchOutcome::WrongShape, "does not parse"},
             {false, 200, "{broken}", false, JsonFetchOutcome::NotJson, "the reply is not JSON: {broken}"},
             {false, 200, " {\"a\":1} ", true, JsonFetchOutcome::WrongShape, "not a list"},
             {false, 200, " {\"a\":1} ", false, JsonFetchOutcome::Ok, ""},
             {false, 204, "[1, 2]", true, JsonFetchOutcome::Ok, ""},
         }) {
        SCOPED_TRACE(c.body + " " + std::to_string(c.status));
        engine::HttpResponse r;
        r.networkError = c.networkError;
        r.error = c.networkError ? "refused" : "";
        r.status = c.status;
        r.body = c.body;
        // An empty shape accepts whatever parses.
        engine::JsonReply reply = engine::classifyJson(r, c.withShape ? list : engine::JsonShape{});
        EXPECT_EQ(reply.outcome, c.outcome);
        EXPECT_EQ(reply.error, c.error);
        EXPECT_EQ(reply.ok(), c.outcome == JsonFetchOutcome::Ok);
        // The reply keeps the whole body even on failure, though the error quotes just its start.
        EXPECT_EQ(reply.response.body, c.body);
    }
    engine::JsonReply good = engine::classifyJson({.status = 200, .body = "[1, 2]"}, list);
    EXPECT_EQ(good.value, nlohmann::json::array({1, 2}));
}

}  // namespace
