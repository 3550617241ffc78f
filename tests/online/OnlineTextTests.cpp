// The address and line-break rules of the game's requests.
#include <gtest/gtest.h>

#include "online/OnlineText.h"

namespace {

TEST(OnlineText, WebAddressesAndLineBreaks) {
    const std::string longPath = "https://example.com/" + std::string(online::kMaxWebAddressBytes - 20, 'a');
    ASSERT_EQ(longPath.size(), online::kMaxWebAddressBytes);
    for (const std::string& yes : std::vector<std::string>{
             "http://a", "https://example.com/x?y", "HTTPS://EXAMPLE.COM", "http://127.0.0.1:8787/",
             "https://example.com:443/a/b;c=d?q=1&r=%E3%81%82#top", "http://user:pass@example.com/",
             "http://[::1]:8080/x", "http://[2001:db8::7]/", "https://example.com/?a=/b?c",
             "https://example.com/~name/(x)*'!$,+", "http://a:/", longPath})
        EXPECT_TRUE(online::isWebAddress(yes)) << yes;
    for (const std::string& no : std::vector<std::string>{"",
                                                          "http://",
                                                          "https://",
                                                          "javascript:alert(1)",
                                                          "file:///etc/passwd",
                                                          "market://details",
                                                          " http://a",
                                                          "httpx://a",
                                                          "http://a ",
                                                          "http://a b/",
                                                          "https://example.com/a b",
                                                          "https://example.com/\n",
                                                          "https://example.com/x\ny",
                                                          "https://example.com/x\r",
                                                          "https://example.com/\tx",
                                                          std::string("https://example.com/\0x", 22),
                                                          "https://example.com/\x7f",
                                                          "https://example.com/\xc2\x85",
                                                          "https://例え.jp/",
                                                          "https://example.com/ハリー",
                                                          "https://example.com/%",
                                                          "https://example.com/%4",
                                                          "https://example.com/%zz",
                                                          "http:///path",
                                                          "http://:80/",
                                                          "http://a:99999/",
                                                          "http://a:8o/",
                                                          "http://[::1/",
                                                          "http://[zz::1]/",
                                                          "http://[::1]x/",
                                                          "http://a/#b#c",
                                                          "http://a/<script>",
                                                          "http://a/\"x\"",
                                                          "http://a/{x}",
                                                          "http://a/|",
                                                          "http://a/^",
                                                          "http://a/`",
                                                          "http://a\\b/",
                                                          "http://us er@a/",
                                                          longPath + "a"})
        EXPECT_FALSE(online::isWebAddress(no)) << no;
    EXPECT_EQ(online::withoutLineBreaks("AB\r\nCD\nEF\r"), "ABCDEF");
}

}  // namespace
