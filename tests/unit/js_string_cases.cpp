// Prints, for each test text, three lines: the text's UTF-8 bytes in hex, its
// jsString literal and its paste-result quoting. js_string_check.js evaluates
// both in a JavaScript engine and compares.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "page/js_string.h"

namespace {

std::string utf8(char32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string hex(const std::string& s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::vector<std::string> hostileTexts()
{
    std::vector<std::string> texts = {
        "",
        "\"",
        "\\",
        "\\\"",
        "'single' and \"double\" and `back`",
        "</script><script>alert(1)</script>",
        "${injected}",
        "\xE2\x80\xA8 line separator \xE2\x80\xA9 paragraph separator",
        "caf\xC3\xA9 e\xCC\x81 \xF0\x9F\x98\x80 \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
        "\xEF\xBB\xBF BOM and \xEF\xBF\xBF noncharacter",
        "\xF4\x8F\xBF\xBF",
        "a\x7F" "b",
    };
    std::string controls;
    for (char32_t c = 0; c < 0x20; ++c)
        controls += utf8(c);
    texts.push_back(controls);
    return texts;
}

std::string randomText(std::mt19937& rng)
{
    // Weighted towards what breaks quoting: controls, quotes, backslashes,
    // separators, combining marks and astral characters.
    static const std::vector<std::pair<char32_t, char32_t>> ranges = {
        {0x00, 0x1F}, {0x20, 0x7F}, {0x22, 0x22}, {0x5C, 0x5C}, {0x2F, 0x2F}, {0x80, 0x7FF},
        {0x0300, 0x036F}, {0x2028, 0x2029}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF},
    };
    std::uniform_int_distribution<std::size_t> length(0, 40);
    std::uniform_int_distribution<std::size_t> pick(0, ranges.size() - 1);
    std::string text;
    for (std::size_t i = length(rng); i > 0; --i) {
        const auto [lo, hi] = ranges[pick(rng)];
        std::uniform_int_distribution<std::uint32_t> cp(lo, hi);
        text += utf8(static_cast<char32_t>(cp(rng)));
    }
    return text;
}

}  // namespace

int main()
{
    auto texts = hostileTexts();
    std::mt19937 rng(20261212);
    for (int i = 0; i < 4000; ++i)
        texts.push_back(randomText(rng));
    // Written with their lengths: a paste-result literal may hold a raw NUL.
    for (const auto& text : texts) {
        const auto record = hex(text) + '\n' + quendle::jsString(text) + '\n' + quendle::pasteResultQuoted(text) + '\n';
        std::fwrite(record.data(), 1, record.size(), stdout);
    }
    return 0;
}
