// The query encoding of the game's requests and the address and line-break rules.
#include <gtest/gtest.h>

#include "online/OnlineText.h"

namespace {

TEST(OnlineText, UrlEncodingOfNames) {
    struct Case {
        std::string in, out;
    };
    // A space becomes "+", so a real plus sign must become %2b to stay distinguishable. Other
    // reserved characters, control characters and bytes outside ASCII are escaped one byte at a
    // time, with two hex digits each.
    for (const auto& c : std::vector<Case>{
             {"", ""},
             {"Hoglet", "Hoglet"},
             {"Mr Prickles", "Mr+Prickles"},
             {"ハリー", "%e3%83%8f%e3%83%aa%e3%83%bc"},  // three UTF-8 bytes each, lower-case hex
             {"a b\xe3\x81\x82", "a+b%e3%81%82"},
             {"@&;:<>=?\"'/\\!#%+$,{}|^[]`",
              "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
             {"~*()-._", "~*()-._"},  // not reserved: unchanged
             {"tab\there\n\x7f", "tab%09here%0a%7f"},
         })
        EXPECT_EQ(online::urlEncode(c.in), c.out) << c.in;
}

TEST(OnlineText, WebAddressesAndLineBreaks) {
    // The scheme is compared without regard to case.
    for (const char* yes : {"http://a", "https://example.com/x?y", "HTTPS://EXAMPLE.COM"})
        EXPECT_TRUE(online::isWebAddress(yes)) << yes;
    // A scheme with nothing behind it is not enough, a leading space is not skipped, and "httpx"
    // does not pass as "http".
    for (const char* no : {"", "http://", "https://", "javascript:alert(1)", "file:///etc/passwd",
                           "market://details", " http://a", "httpx://a"})
        EXPECT_FALSE(online::isWebAddress(no)) << no;
    // Each "\r" and "\n" is dropped singly, with no space left in its place.
    EXPECT_EQ(online::withoutLineBreaks("AB\r\nCD\nEF\r"), "ABCDEF");
}

}  // namespace
