#include "app/quote_intake.h"

#include "app/percent_decoding.h"

#include <vector>

#include "text/unicode.h"

namespace quendle {

namespace {

struct QueryItem {
    std::optional<std::string> name;
    // Absent for a bare name without "=", and for a value whose decoded
    // bytes are not UTF-8 text.
    std::optional<std::string> value;
};

std::optional<std::string> decodedText(std::string_view text)
{
    auto bytes = percentDecoded(text);
    if (!bytes || !text::isValidUtf8(*bytes))
        return std::nullopt;
    return bytes;
}

// The query's items in order; nothing when the URL does not split into its
// parts (a broken percent escape anywhere in the query).
std::optional<std::vector<QueryItem>> queryItems(std::string_view url)
{
    const auto fragment = url.find('#');
    const auto beforeFragment = url.substr(0, fragment);
    const auto mark = beforeFragment.find('?');
    if (mark == std::string_view::npos)
        return std::vector<QueryItem>{};
    auto query = beforeFragment.substr(mark + 1);
    if (!percentDecoded(query))
        return std::nullopt;
    std::vector<QueryItem> items;
    if (query.empty())
        return items;
    for (;;) {
        const auto end = query.find('&');
        const auto item = query.substr(0, end);
        const auto equals = item.find('=');
        QueryItem parsed;
        parsed.name = decodedText(item.substr(0, equals));
        if (equals != std::string_view::npos)
            parsed.value = decodedText(item.substr(equals + 1));
        items.push_back(std::move(parsed));
        if (end == std::string_view::npos)
            break;
        query.remove_prefix(end + 1);
    }
    return items;
}

const QueryItem* firstNamed(const std::vector<QueryItem>& items, std::string_view name)
{
    for (const auto& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

}  // namespace

std::optional<QuoteRequest> quoteFromURL(std::string_view url)
{
    const auto items = queryItems(url);
    if (!items)
        return std::nullopt;
    const auto* quote = firstNamed(*items, "quote");
    if (!quote || !quote->value)
        return std::nullopt;
    const auto* format = firstNamed(*items, "format");
    return QuoteRequest{*quote->value, format && format->value ? *format->value : "SOAP"};
}

}  // namespace quendle
