#pragma once

#include <string>
#include <string_view>

namespace quendle {

// A JavaScript string literal, double quotes included, that denotes exactly
// `text`: a JSON string with the solidus escaped and non-ASCII left as it is.
// A text that is not valid UTF-8 gives the empty literal, because the web view
// evaluates an invalid UTF-8 script to nothing and the call would be lost.
std::string jsString(std::string_view text);

// The quoting of the paste-result message: backslashes and double quotes
// escaped, line feeds and carriage returns each become one space, the rest
// passes through as it is.
std::string pasteResultQuoted(std::string_view text);

}  // namespace quendle
