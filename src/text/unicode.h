#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode helpers for UTF-8 text. A text that is not valid UTF-8 is compared,
// hashed, trimmed and counted byte for byte, so no helper ever fails.
namespace quendle::text {

bool isValidUtf8(std::string_view s);

// True when the texts are the same under Unicode canonical equivalence
// ("é" precomposed equals "e" with a combining acute accent).
bool canonicallyEqual(std::string_view a, std::string_view b);

// Equal for canonically equivalent texts; stable for the life of the process.
std::size_t canonicalHash(std::string_view s);

// Removes white space and line breaks from both ends: general categories Zs,
// Zl and Zp, and U+0009 to U+000D and U+0085.
std::string trimWhitespace(std::string_view s);

// Each run of white space and line breaks (as trimWhitespace counts them)
// becomes one space, and none is left at either end.
std::string collapseWhitespace(std::string_view s);

// True when `needle` occurs in `haystack` under canonical equivalence.
bool canonicallyContains(std::string_view haystack, std::string_view needle);

// User-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view s);
// The first `count` user-perceived characters of `s`.
std::string graphemePrefix(std::string_view s, std::size_t count);

}  // namespace quendle::text
