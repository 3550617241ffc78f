/*
 * Checks the code alphabet, the random generator and the clean-up of typed codes against one
 * shape: 12 letters drawn from a set of 30, kept without separators and displayed in groups of
 * four.
 */
#include "server/TransferCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using server::TransferCode;

TEST(TransferCodeTest, AlphabetHasNoLookAlikesAndCodesCarryOver50Bits) {
    for (char c : std::string("01OILU")) EXPECT_EQ(TransferCode::ALPHABET.find(c), std::string::npos) << c;
    EXPECT_EQ(std::set<char>(TransferCode::ALPHABET.begin(), TransferCode::ALPHABET.end()).size(),
              TransferCode::ALPHABET.size());
    // With 30 letters and 12 places this is 12 * 4.907, or about 58.9 bits.
    EXPECT_GE(TransferCode::LENGTH * std::log2(static_cast<double>(TransferCode::ALPHABET.size())), 50.0);
}

TEST(TransferCodeTest, GeneratedCodesUseTheWholeAlphabetEvenly) {
    // A set drops repeats, so its final size shows whether two codes were equal. With 30^12
    // possible codes a chance clash among 5000 is practically ruled out.
    std::set<std::string> codes;
    std::map<char, int> counts;
    constexpr int kCodes = 5000;
    for (int i = 0; i < kCodes; ++i) {
        std::string code = TransferCode::generate();
        ASSERT_EQ(code.size(), TransferCode::LENGTH);
        for (char c : code) {
            ASSERT_NE(TransferCode::ALPHABET.find(c), std::string::npos) << code;
            ++counts[c];
        }
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), static_cast<size_t>(kCodes));
    // 60000 letters over 30: 2000 each expected; a biased generator (e.g. a plain byte % 30) drifts
    // far more than this bound, a fair one stays well within it (standard deviation about 44).
    ASSERT_EQ(counts.size(), TransferCode::ALPHABET.size());
    // A letter that was never drawn has no entry in the map, so the size check has to come before
    // this loop. The margin of 260 is about six standard deviations.
    for (const auto& [c, n] : counts) EXPECT_NEAR(n, 2000, 260) << c;
}

TEST(TransferCodeTest, NormalizesWhatThePlayerTypes) {
    struct Case {
        const char* typed;
        std::optional<std::string> canonical;
    };
    const Case cases[] = {
        {"ABCD-EFGH-JKMN", std::string("ABCDEFGHJKMN")},
        {"abcd efgh jkmn", std::string("ABCDEFGHJKMN")},
        {" abcdefgh-jk-mn ", std::string("ABCDEFGHJKMN")},
        {"ABCD-EFGH-JKM", std::nullopt},    // one short
        {"ABCD-EFGH-JKMNP", std::nullopt},  // one long
        {"ABCD-EFGH-JKM0", std::nullopt},   // not in the alphabet
        {"ABCD_EFGH_JKMN", std::nullopt},
        {"", std::nullopt},
    };
    // Spaces and hyphens are dropped wherever they stand and lower case is raised, but an
    // underscore is not a separator and spoils the code.
    for (const auto& c : cases) EXPECT_EQ(TransferCode::normalize(c.typed), c.canonical) << c.typed;
    EXPECT_EQ(TransferCode::display("ABCDEFGHJKMN"), "ABCD-EFGH-JKMN");
}
