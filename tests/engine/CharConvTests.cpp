// The portable floating-point text conversions (the browser build's, where the standard library has
// none) against the standard library's own on this machine: the same results for every case.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "engine/CharConv.h"

namespace {

// Compares the error code first. The end pointer and value are compared when the library succeeded
// and the pointer alone on invalid text, so for an out-of-range number such as 1e400 the error
// code is the whole check.
template <class F>
void expectSameParse(const std::string& text) {
    F mine = 12345, theirs = 12345;
    auto a = engine::portable::floatFromChars(text.data(), text.data() + text.size(), mine);
    auto b = std::from_chars(text.data(), text.data() + text.size(), theirs, std::chars_format::general);
    EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
    // Success may cover just a prefix: "7x" gives 7 with the end at offset 1, and "1e" gives 1
    // with the end before the e. The offset check catches a parser that swallows the unfinished
    // exponent.
    if (b.ec == std::errc()) {
        EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << '"' << text << '"';
        // NaN is unequal to itself, so the plain comparison below would fail for "nan" even when
        // both sides agree.
        if (std::isnan(theirs))
            EXPECT_TRUE(std::isnan(mine)) << '"' << text << '"';
        else
            EXPECT_EQ(mine, theirs) << '"' << text << '"';
    } else if (b.ec == std::errc::invalid_argument) {
        // When nothing could be parsed, the returned pointer must still be the start of the text.
        EXPECT_EQ(a.ptr, text.data()) << '"' << text << '"';
    }
}

TEST(CharConv, ParsesAsTheStandardLibraryDoes) {
    const char* cases[] = {"0",        "1",
                           "-1",       "0.1",
                           "-0.25",    ".5",
                           "-.5",      "5.",
                           "1e3",      "1E-3",
                           "2.5e+10",  "1e",
                           "1.5e+",    "7x",
                           "3.14 ",    "1,5",
                           "00012.50", "1e400",
                           "",         "-",
                           ".",        "+1",
                           " 1",       "inf",
                           "nan",      "Infinity",
                           "0x1p3",    "e5",
                           "--1",      "1e-400",
                           "-inf",     "INF",
                           "nan(123)", "-nan",
                           "infinit",  "123456789012345678901234567890",
                           "0.000001", "340282350000000000000000000000000000000"};
    for (const char* text : cases) {
        expectSameParse<double>(text);
        expectSameParse<float>(text);
    }
    expectSameParse<float>("3.5e38");  // beyond float, within double
}

TEST(CharConv, WritesTheShortestFormAsTheStandardLibraryDoes) {
    std::vector<float> values = {
        0.0f,        -0.0f,        1.0f,          -1.0f,           0.1f,     0.5f,
        100.0f,      1e20f,        1e-5f,         0.0001f,         0.001f,   1234567.0f,
        12345678.0f, 123456789.0f, 5.000005f,     3.14159f,        1e10f,    16777216.0f,
        1.5e-7f,     65504.0f,     3.4028235e38f, 1.17549435e-38f, 1.4e-45f, 2.5f,
        0.3f,        1e7f,         1e8f,          9999999.0f,      0.000123f};
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        // Random bit patterns spread the samples over the whole exponent range, including tiny and
        // huge values, where a uniform range of numbers would cluster near its upper end.
        uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // Infinities and NaNs are left out: their exponent bits are all ones, about 1 pattern in
        // 256.
        if (std::isfinite(f)) values.push_back(f);
    }
    for (float f : values) {
        char buf[64];
        // to_chars writes no terminating zero, so the string is built from the returned end
        // pointer.
        auto result = std::to_chars(buf, buf + sizeof buf, f);
        EXPECT_EQ(engine::portable::floatToChars(f), std::string(buf, result.ptr)) << f;
    }
}

}  // namespace
