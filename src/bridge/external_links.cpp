#include "bridge/external_links.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

namespace quendle {

namespace {

// A configuration file is a line or two; anything much larger is not ours.
constexpr std::uintmax_t largestConfig = 64 * 1024;

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Every character a URL may hold as it is, percent escapes aside.
bool isUrlCharacter(char c)
{
    static constexpr std::string_view others = "-._~:/?#[]@!$&'()*+,;=%";
    return isAlpha(c) || isDigit(c) || others.find(c) != std::string_view::npos;
}

// Letters, digits, dots and hyphens: the host names we can compare as text.
bool isPlainHost(std::string_view host)
{
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return isAlpha(c) || isDigit(c) || c == '.' || c == '-';
    });
}

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

bool wellFormed(std::string_view url)
{
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (!isUrlCharacter(url[i]))
            return false;
        if (url[i] == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])))
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> readAllowedLinkHost(const std::filesystem::path& shellConfig)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(shellConfig, error);
    if (error || size > largestConfig)
        return std::nullopt;
    std::ifstream in(shellConfig, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    const auto json = nlohmann::json::parse(contents, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    const auto host = json.find("allowedLinkHost");
    if (host == json.end() || !host->is_string() || !isPlainHost(host->get_ref<const std::string&>()))
        return std::nullopt;
    return lowerCase(host->get_ref<const std::string&>());
}

std::optional<std::string> httpsLinkHost(std::string_view url)
{
    if (!wellFormed(url))
        return std::nullopt;
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || lowerCase(url.substr(0, colon)) != "https")
        return std::nullopt;
    auto rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//")
        return std::nullopt;
    rest.remove_prefix(2);
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    // User information is no part of the host; an "@" inside it would have
    // to be escaped, so a second one is a URL that readers split differently.
    if (const auto at = authority.find('@'); at != std::string_view::npos) {
        if (authority.find('@', at + 1) != std::string_view::npos)
            return std::nullopt;
        authority.remove_prefix(at + 1);
    }
    auto host = authority;
    if (const auto portColon = authority.rfind(':'); portColon != std::string_view::npos) {
        const auto port = authority.substr(portColon + 1);
        if (!std::all_of(port.begin(), port.end(), isDigit))
            return std::nullopt;
        host = authority.substr(0, portColon);
    }
    if (!isPlainHost(host))
        return std::nullopt;
    return lowerCase(host);
}

}  // namespace quendle
