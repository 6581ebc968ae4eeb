#include <gtest/gtest.h>

#include "text/unicode.h"

namespace quendle::text {
namespace {

const std::string eAcute = "\xC3\xA9";           // U+00E9
const std::string eCombining = "e\xCC\x81";      // e + U+0301
const std::string invalid = "ab\xFF\xC3";

TEST(Unicode, CanonicalEqualityAndHashAgree)
{
    struct Row {
        std::string a, b;
        bool equal;
    };
    const Row rows[] = {
        {"caf" + eAcute, "caf" + eCombining, true},
        // Combining marks in either canonical order are the same text.
        {"a\xCC\xA3\xCC\x81", "a\xCC\x81\xCC\xA3", true},
        {"\xE2\x84\xAB", "\xC3\x85", true},  // Angstrom sign and A with ring
        {"ﬁ", "fi", false},                  // compatibility only, not canonical
        {"abc", "abd", false},
        {invalid, invalid, true},
        {invalid, "ab", false},
        {"", "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.a + " vs " + row.b);
        EXPECT_EQ(canonicallyEqual(row.a, row.b), row.equal);
        if (row.equal) {
            EXPECT_EQ(canonicalHash(row.a), canonicalHash(row.b));
        }
    }
    EXPECT_NE(canonicalHash("note A"), canonicalHash("note B"));
}

TEST(Unicode, TrimsWhitespaceAndLineBreaksOfEveryKindFromBothEnds)
{
    const std::string blanks = " \t\n\v\f\r\xC2\x85\xC2\xA0\xE2\x80\x83\xE2\x80\xA8\xE2\x80\xA9\xE3\x80\x80";
    EXPECT_EQ(trimWhitespace(blanks + "two\nlines " + eAcute + blanks), "two\nlines " + eAcute);
    EXPECT_EQ(trimWhitespace(blanks), "");
    EXPECT_EQ(trimWhitespace(""), "");
    // Zero-width space is a format character, not white space.
    EXPECT_EQ(trimWhitespace("\xE2\x80\x8Bx\xE2\x80\x8B"), "\xE2\x80\x8Bx\xE2\x80\x8B");
    EXPECT_EQ(trimWhitespace(" " + invalid + " "), invalid);
}

TEST(Unicode, CountsAndCutsByUserPerceivedCharacters)
{
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // ZWJ sequence
    const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";                                        // two regional indicators
    struct Row {
        std::string text;
        std::size_t count;
    };
    const Row rows[] = {
        {"", 0}, {"abc", 3}, {eCombining + eCombining, 2}, {family, 1}, {flag + flag, 2}, {"\r\n", 1}, {"a\xFF" "b", 3},
    };
    for (const auto& row : rows)
        EXPECT_EQ(graphemeCount(row.text), row.count) << row.text;

    EXPECT_EQ(graphemePrefix("ab" + eCombining + "d", 3), "ab" + eCombining);
    EXPECT_EQ(graphemePrefix(family + "x", 1), family);
    EXPECT_EQ(graphemePrefix("abc", 0), "");
    EXPECT_EQ(graphemePrefix("abc", 10), "abc");
}

TEST(Unicode, ValidUtf8)
{
    EXPECT_TRUE(isValidUtf8("plain " + eAcute + " \xF0\x9F\x98\x80"));
    EXPECT_FALSE(isValidUtf8(invalid));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // an encoded surrogate
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));      // overlong solidus
}

}  // namespace
}  // namespace quendle::text
