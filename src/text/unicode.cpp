#include "text/unicode.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include <utf8proc.h>

namespace quendle::text {

namespace {

struct FreeDeleter {
    void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};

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

// Canonical decomposition with canonical ordering, so equivalent texts come
// out byte for byte equal. Invalid UTF-8 is returned unchanged.
std::string decomposed(std::string_view s)
{
    if (s.empty())
        return {};
    utf8proc_uint8_t* out = nullptr;
    const auto n = utf8proc_map(bytes(s), static_cast<utf8proc_ssize_t>(s.size()), &out,
                                static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STABLE));
    std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owner(out);
    if (n < 0)
        return std::string(s);
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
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
    return haystack.find(needle) != std::string_view::npos ||
           decomposed(haystack).find(decomposed(needle)) != std::string::npos;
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
