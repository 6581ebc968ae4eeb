/*
 * Reads URL schemes and file URLs and decides which URLs the main web view may load. urlScheme
 * checks the text before the first colon and lowers it; fileURLPath builds on it, dropping query,
 * fragment and a local host and percent-decoding the rest; allowsNavigation uses both, then
 * resolves paths to test that the target lies inside the page's folder.
 */
#include "app/navigation.h"

#include <system_error>

#include "app/percent_decoding.h"

namespace quendle {

namespace fs = std::filesystem;

namespace {

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeChar(char c)
{
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// A path whose escapes are broken, or that decodes to a NUL byte, names no
// file.
std::optional<std::string> decodedPath(std::string_view text)
{
    auto decoded = percentDecoded(text);
    if (!decoded || decoded->find('\0') != std::string::npos)
        return std::nullopt;
    return decoded;
}

}  // namespace

std::string urlScheme(std::string_view url)
{
    const auto colon = url.find(':');
    // No colon, a leading colon, or a first character that is not a letter means no scheme, so
    // "1a:b" and ":x" give empty.
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(url[0]))
        return {};
    std::string scheme;
    for (const char c : url.substr(0, colon)) {
        if (!isSchemeChar(c))
            return {};
        scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return scheme;
}

std::optional<fs::path> fileURLPath(std::string_view url)
{
    if (urlScheme(url) != "file")
        return std::nullopt;
    auto rest = url.substr(url.find(':') + 1);
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        const auto host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost")
            return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    const auto path = decodedPath(rest);
    if (!path || path->empty() || path->front() != '/')
        return std::nullopt;
    return fs::path(*path);
}

bool allowsNavigation(std::string_view url, const fs::path& webFolder)
{
    const auto scheme = urlScheme(url);
    // No scheme covers relative URLs; "about" covers pages such as about:blank.
    if (scheme.empty() || scheme == "about")
        return true;
    if (scheme != "file")
        return false;
    const auto path = fileURLPath(url);
    if (!path)
        return false;
    // Both sides resolved the same way: symbolic links followed, `..` and `.`
    // gone, so what remains can be compared component by component.
    std::error_code error;
    const auto folder = fs::canonical(webFolder, error);
    if (error)
        return false;
    // Unlike canonical, this tolerates a target that does not exist; only its existing leading
    // part has links resolved.
    const auto target = fs::weakly_canonical(*path, error);
    if (error)
        return false;
    const auto inside = target.lexically_relative(folder);
    // With folder /w, target /w/a/index.html gives "a/index.html" and is allowed; /x gives "../x"
    // and the folder itself gives ".", both refused.
    return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

}  // namespace quendle
