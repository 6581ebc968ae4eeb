#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendle {

// A client quote handed to the application, with the note format to draft it in.
struct QuoteRequest {
    std::string quote;
    std::string format;
};

// The quote a URL carries in its query: the first item named "quote" and the
// first named "format" ("SOAP" when there is none or it has no value), both
// percent-decoded, a plus sign staying a plus sign. The scheme, host and path
// are not looked at. Nothing when the URL has no "quote" item with a value
// ("quote=" is the empty quote), or when a percent escape in it is broken.
std::optional<QuoteRequest> quoteFromURL(std::string_view url);

}  // namespace quendle
