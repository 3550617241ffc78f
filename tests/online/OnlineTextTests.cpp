// The address and line-break rules of the game's requests.
#include <gtest/gtest.h>

#include "online/OnlineText.h"

namespace {

TEST(OnlineText, WebAddressesAndLineBreaks) {
    for (const char* yes : {"http://a", "https://example.com/x?y", "HTTPS://EXAMPLE.COM"})
        EXPECT_TRUE(online::isWebAddress(yes)) << yes;
    for (const char* no : {"", "http://", "https://", "javascript:alert(1)", "file:///etc/passwd",
                           "market://details", " http://a", "httpx://a"})
        EXPECT_FALSE(online::isWebAddress(no)) << no;
    EXPECT_EQ(online::withoutLineBreaks("AB\r\nCD\nEF\r"), "ABCDEF");
}

}  // namespace
