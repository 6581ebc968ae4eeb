#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <utf8proc.h>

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

// The library's own whole-text mapping: what canonical equality and hashing
// were built on before they had to take linear time. It is quadratic on long
// runs of marks, so it only sees short texts here.
std::string libraryDecomposition(const std::string& s)
{
    if (s.empty())
        return s;
    utf8proc_uint8_t* out = nullptr;
    const auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()), static_cast<utf8proc_ssize_t>(s.size()),
                                &out, static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STABLE));
    std::string mapped = n < 0 ? s : std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
    std::free(out);
    return mapped;
}

std::string utf8(char32_t cp)
{
    utf8proc_uint8_t encoded[4];
    const auto len = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), encoded);
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(len));
}

// Texts that stress canonical ordering and decomposition: marks of many
// combining classes, characters that decompose into several marks, Hangul,
// singletons, compatibility-only characters and bytes that are not UTF-8.
std::vector<std::string> pieces()
{
    std::vector<std::string> list = {"a", "e", "s", " ", "\n", "\xFF", "\xCC", "\xE0\x80"};
    for (const char32_t cp : {0x00E9, 0x1E69, 0x0301, 0x0316, 0x0323, 0x0307, 0x031B, 0x0345, 0x05B0, 0x0F71, 0x0F73,
                              0x0F75, 0xAC00, 0xD4DB, 0x1100, 0x1161, 0x11A8, 0x212B, 0x1F82, 0x0344, 0xFB2C, 0x0958,
                              0x093C, 0x3099, 0x304C, 0x1D15E, 0x1D165, 0x1F600, 0x00A0, 0xFB01, 0x0000, 0xFFFF})
        list.push_back(utf8(cp));
    return list;
}

TEST(Unicode, CanonicalFormIsTheLibrarysWholeTextMapping)
{
    const auto pool = pieces();
    std::mt19937 random(11);
    std::string failures;
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::string> parts(random() % 12);
        for (auto& part : parts)
            part = pool[random() % pool.size()];
        std::string a;
        for (const auto& part : parts)
            a += part;
        // Neighbours swapped at random: sometimes an equivalent text, sometimes not.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            if (random() % 3 == 0)
                std::swap(parts[i - 1], parts[i]);
        }
        std::string b;
        for (const auto& part : parts)
            b += part;

        const auto mappedA = libraryDecomposition(a);
        if (canonicalHash(a) != std::hash<std::string>{}(mappedA))
            failures += "hash of <" + a + ">; ";
        if (canonicallyEqual(a, b) != (mappedA == libraryDecomposition(b)))
            failures += "<" + a + "> vs <" + b + ">; ";
        if (!canonicallyEqual(a, mappedA))
            failures += "<" + a + "> vs its own form; ";
    }
    // Long runs of marks out of order, as in the text that used to freeze the shell.
    std::string marks = "x";
    for (int i = 0; i < 2000; ++i)
        marks += utf8(0x0301) + utf8(0x0316) + (i % 500 == 0 ? utf8(0x0345) + "y" : "");
    EXPECT_EQ(canonicalHash(marks), std::hash<std::string>{}(libraryDecomposition(marks)));
    EXPECT_EQ(failures, "");
}

TEST(Unicode, ContainsUnderCanonicalEquivalence)
{
    struct Row {
        std::string haystack, needle;
        bool contains;
    };
    const Row rows[] = {
        {"the caf" + eAcute + " closed", "caf" + eCombining, true},
        {"the caf" + eCombining + " closed", eAcute + " closed", true},
        {"note", "", true},
        {"", "x", false},
        {"abab", "abab", true},
        {"aabaabaaa", "aabaaa", true},
        {"aabaabaab", "aabaaa", false},
        {invalid, "b\xFF", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(canonicallyContains(row.haystack, row.needle), row.contains) << row.haystack << " / " << row.needle;

    // Over two letters every overlap of a needle with itself turns up; plain
    // ASCII is its own canonical form, so the answer is the standard search's.
    std::mt19937 random(7);
    std::string failures;
    for (int round = 0; round < 5000; ++round) {
        std::string haystack(random() % 24, 'a');
        std::string needle(random() % 8, 'a');
        for (auto& c : haystack)
            c = "ab"[random() % 2];
        for (auto& c : needle)
            c = "ab"[random() % 2];
        if (canonicallyContains(haystack, needle) != (haystack.find(needle) != std::string::npos))
            failures += haystack + " / " + needle + "; ";
    }
    EXPECT_EQ(failures, "");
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
