#include "text/unicode.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <utf8proc.h>

namespace quendle::text {

namespace {

const utf8proc_uint8_t* bytes(std::string_view s)
{
    return reinterpret_cast<const utf8proc_uint8_t*>(s.data());
}

// Decodes the code point at `pos`; returns its length, or 0 when the bytes
// there are not valid UTF-8.
std::size_t decode(std::string_view s, std::size_t pos, utf8proc_int32_t& cp)
{
    const auto n = utf8proc_iterate(bytes(s) + pos, static_cast<utf8proc_ssize_t>(s.size() - pos), &cp);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

struct CodePoint {
    utf8proc_int32_t value;
    utf8proc_propval_t combiningClass;
};

// Appends the canonical decomposition of `cp`; false when there is none to
// give, which for a decoded code point does not happen.
bool appendDecomposition(utf8proc_int32_t cp, std::vector<CodePoint>& out)
{
    const auto options = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STABLE);
    // No canonical decomposition is longer than four code points today; the
    // library tells how much room it needs should one ever be.
    utf8proc_int32_t small[4];
    std::vector<utf8proc_int32_t> large;
    utf8proc_int32_t* buffer = small;
    int boundclass = 0;
    auto n = utf8proc_decompose_char(cp, buffer, 4, options, &boundclass);
    if (n > 4) {
        large.resize(static_cast<std::size_t>(n));
        buffer = large.data();
        n = utf8proc_decompose_char(cp, buffer, n, options, &boundclass);
    }
    if (n < 0)
        return false;
    for (utf8proc_ssize_t i = 0; i < n; ++i)
        out.push_back({buffer[i], utf8proc_get_property(buffer[i])->combining_class});
    return true;
}

// Canonical decomposition with canonical ordering, so equivalent texts come
// out byte for byte equal. Invalid UTF-8 is returned unchanged.
//
// Each code point is decomposed on its own, then each run of combining marks
// is put in order with a stable sort by combining class. That is the order the
// library's whole-text mapping gives as well, but its ordering pass swaps
// neighbours one at a time: quadratic time on a long run of marks out of
// order, which a text the page posts could use to freeze the shell.
std::string decomposed(std::string_view s)
{
    std::vector<CodePoint> points;
    points.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        utf8proc_int32_t cp = 0;
        const auto len = decode(s, pos, cp);
        if (len == 0 || !appendDecomposition(cp, points))
            return std::string(s);
        pos += len;
    }

    const auto isStarter = [](const CodePoint& p) { return p.combiningClass == 0; };
    const auto byClass = [](const CodePoint& x, const CodePoint& y) { return x.combiningClass < y.combiningClass; };
    for (auto run = std::find_if_not(points.begin(), points.end(), isStarter); run != points.end();) {
        const auto runEnd = std::find_if(run, points.end(), isStarter);
        std::stable_sort(run, runEnd, byClass);
        run = std::find_if_not(runEnd, points.end(), isStarter);
    }

    std::string out;
    out.reserve(s.size());
    for (const auto& p : points) {
        utf8proc_uint8_t encoded[4];
        const auto len = utf8proc_encode_char(p.value, encoded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(len));
    }
    return out;
}

// Whether `needle` occurs in `haystack`, in time linear in both lengths
// (Knuth, Morris and Pratt). The standard search compares afresh at every
// position: quadratic on texts like "aaa…a" searched for "aa…ab", which a
// field's value and a note could be.
bool occursIn(std::string_view haystack, std::string_view needle)
{
    if (needle.size() > haystack.size())
        return false;
    // border[i]: the length of the longest proper prefix of needle[0..i] that
    // is also its suffix.
    std::vector<std::size_t> border(needle.size(), 0);
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = border[k - 1];
        if (needle[i] == needle[k])
            ++k;
        border[i] = k;
    }
    std::size_t matched = 0;
    for (const char c : haystack) {
        if (matched == needle.size())
            return true;
        while (matched > 0 && c != needle[matched])
            matched = border[matched - 1];
        if (c == needle[matched])
            ++matched;
    }
    return matched == needle.size();
}

bool isTrimmed(utf8proc_int32_t cp)
{
    if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x85)
        return true;
    const auto category = utf8proc_category(cp);
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP;
}

// Byte offsets where each grapheme cluster starts, then the end of the text.
template <typename Visit>
void forEachGraphemeStart(std::string_view s, Visit visit)
{
    utf8proc_int32_t state = 0;
    utf8proc_int32_t previous = -1;
    std::size_t pos = 0;
    while (pos < s.size()) {
        utf8proc_int32_t cp = 0;
        std::size_t len = decode(s, pos, cp);
        if (len == 0) {
            // A stray byte stands for one character of its own.
            cp = -1;
            len = 1;
        }
        const bool breakHere = previous < 0 || cp < 0 || utf8proc_grapheme_break_stateful(previous, cp, &state);
        if (breakHere && !visit(pos))
            return;
        if (cp < 0)
            state = 0;
        previous = cp < 0 ? -1 : cp;
        pos += len;
    }
    visit(s.size());
}

}  // namespace

bool isValidUtf8(std::string_view s)
{
    std::size_t pos = 0;
    while (pos < s.size()) {
        utf8proc_int32_t cp = 0;
        const auto len = decode(s, pos, cp);
        if (len == 0)
            return false;
        pos += len;
    }
    return true;
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    return a == b || decomposed(a) == decomposed(b);
}

std::size_t canonicalHash(std::string_view s)
{
    return std::hash<std::string>{}(decomposed(s));
}

std::string trimWhitespace(std::string_view s)
{
    std::size_t begin = 0;
    while (begin < s.size()) {
        utf8proc_int32_t cp = 0;
        const auto len = decode(s, begin, cp);
        if (len == 0 || !isTrimmed(cp))
            break;
        begin += len;
    }
    // Walk forward to find where the trailing run of white space starts, since
    // UTF-8 is decoded reliably only from the front.
    std::size_t end = begin;
    std::size_t pos = begin;
    while (pos < s.size()) {
        utf8proc_int32_t cp = 0;
        auto len = decode(s, pos, cp);
        const bool white = len != 0 && isTrimmed(cp);
        if (len == 0)
            len = 1;
        pos += len;
        if (!white)
            end = pos;
    }
    return std::string(s.substr(begin, end - begin));
}

std::string collapseWhitespace(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    bool pendingSpace = false;
    std::size_t pos = 0;
    while (pos < s.size()) {
        utf8proc_int32_t cp = 0;
        const auto len = decode(s, pos, cp);
        if (len != 0 && isTrimmed(cp)) {
            pendingSpace = !out.empty();
            pos += len;
            continue;
        }
        if (pendingSpace)
            out += ' ';
        pendingSpace = false;
        const auto step = len == 0 ? 1 : len;
        out.append(s.substr(pos, step));
        pos += step;
    }
    return out;
}

bool canonicallyContains(std::string_view haystack, std::string_view needle)
{
    return occursIn(haystack, needle) || occursIn(decomposed(haystack), decomposed(needle));
}

std::size_t graphemeCount(std::string_view s)
{
    std::size_t count = 0;
    forEachGraphemeStart(s, [&](std::size_t pos) {
        if (pos < s.size())
            ++count;
        return true;
    });
    return count;
}

std::string graphemePrefix(std::string_view s, std::size_t count)
{
    std::size_t seen = 0;
    std::size_t cut = s.size();
    forEachGraphemeStart(s, [&](std::size_t pos) {
        if (seen == count) {
            cut = pos;
            return false;
        }
        ++seen;
        return true;
    });
    return std::string(s.substr(0, cut));
}

}  // namespace quendle::text
