/*
 * Checks the query string parser in two steps: first the plus and percent decoding of single
 * values, then whole queries, where parse either returns the parameters or returns nothing and
 * sets error.
 */
#include "server/QueryString.h"

#include <gtest/gtest.h>

using server::QueryString;

TEST(QueryStringTest, DecodesTheGamesEncoding) {
    struct Case {
        const char* raw;
        std::optional<std::string> decoded;
    };
    // An escape needs two hex digits, so "%", "%4", "%zz" and a trailing "%" refuse the whole
    // value instead of passing through as text.
    const Case cases[] = {
        {"Hog+%e3%81%82", std::string("Hog \xe3\x81\x82")},
        {"%E3%81%82", std::string("\xe3\x81\x82")},  // upper-case hex from other encoders
        {"a%2bb", std::string("a+b")},
        {"%25", std::string("%")},
        {"", std::string("")},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"%zz", std::nullopt},
        {"ab%", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(QueryString::decode(c.raw), c.decoded) << c.raw;
}

TEST(QueryStringTest, ParsesParametersAndRefusesRepeats) {
    std::string error;
    // The doubled "&" adds no parameter, and flag without "=" reads as an empty value, unlike
    // lang, which is absent.
    auto q = QueryString::parse("appid=hoglet&&name=&flag&code=AB+CD", error);
    ASSERT_TRUE(q) << error;
    EXPECT_EQ(q->get("appid"), "hoglet");
    EXPECT_EQ(q->get("name"), "");
    EXPECT_EQ(q->get("flag"), "");
    EXPECT_EQ(q->get("code"), "AB CD");
    EXPECT_FALSE(q->get("lang"));

    EXPECT_FALSE(QueryString::parse("a=1&b=2&a=3", error));
    EXPECT_EQ(error, "parameter given more than once: a");
    EXPECT_FALSE(QueryString::parse("a=%g1", error));
    EXPECT_EQ(error, "malformed percent escape in the query");
    // The same key spelled with an escape is still the same key.
    EXPECT_FALSE(QueryString::parse("name=a&n%61me=b", error));
}
