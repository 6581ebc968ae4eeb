// Properties of the Unicode helpers on arbitrary bytes. The first byte says
// where the rest splits into two texts and how many characters a prefix takes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include <utf8proc.h>

#include "check.h"
#include "text/unicode.h"

namespace {

using namespace quendle::text;
using quendle::fuzz::check;

// The library's whole-text mapping, which canonical hashing must agree with.
// It takes quadratic time on runs of marks, so only short texts go to it.
constexpr std::size_t longestCompared = 512;

std::string libraryDecomposition(std::string_view s)
{
    if (s.empty())
        return {};
    utf8proc_uint8_t* out = nullptr;
    const auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()), static_cast<utf8proc_ssize_t>(s.size()),
                                &out, static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STABLE));
    std::string mapped = n < 0 ? std::string(s) : std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
    std::free(out);
    return mapped;
}

void checkText(std::string_view a, std::size_t count)
{
    const auto trimmed = trimWhitespace(a);
    check(trimWhitespace(trimmed) == trimmed);
    check(a.find(trimmed) != std::string_view::npos);
    const auto collapsed = collapseWhitespace(a);
    check(collapseWhitespace(collapsed) == collapsed);
    check(trimWhitespace(collapsed) == collapsed);
    check(collapsed.size() <= a.size());

    const auto prefix = graphemePrefix(a, count);
    check(prefix.size() <= a.size() && a.substr(0, prefix.size()) == prefix);
    check(graphemeCount(prefix) == std::min(count, graphemeCount(a)));

    check(canonicallyEqual(a, a));
    if (a.size() <= longestCompared)
        check(canonicalHash(a) == std::hash<std::string>{}(libraryDecomposition(a)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = rest.empty() ? 0 : data[0] % (rest.size() + 1);
    const auto a = rest.substr(0, split);
    const auto b = rest.substr(split);

    checkText(a, data[0] % 8);
    checkText(b, data[0] / 32);
    const bool equal = canonicallyEqual(a, b);
    check(equal == canonicallyEqual(b, a));
    if (equal)
        check(canonicalHash(a) == canonicalHash(b) && canonicallyContains(a, b));
    check(canonicallyContains(rest, a) && canonicallyContains(rest, b));
    return 0;
}
