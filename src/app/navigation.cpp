#include "app/navigation.h"

namespace quendle {

namespace {

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeChar(char c)
{
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::string urlScheme(std::string_view url)
{
    const auto colon = url.find(':');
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

bool allowsNavigation(std::string_view url)
{
    const auto scheme = urlScheme(url);
    return scheme.empty() || scheme == "file" || scheme == "about";
}

}  // namespace quendle
