#include "page/js_string.h"

#include <nlohmann/json.hpp>

namespace quendle {

std::string jsString(std::string_view text)
{
    std::string encoded;
    try {
        encoded = nlohmann::json(std::string(text)).dump();
    } catch (const nlohmann::json::exception&) {
        return "\"\"";
    }
    // The JSON encoder leaves the solidus alone; it never writes one inside an
    // escape sequence, so every solidus in its output stands for itself.
    std::string literal;
    literal.reserve(encoded.size() + 8);
    for (const char c : encoded) {
        if (c == '/')
            literal += '\\';
        literal += c;
    }
    return literal;
}

std::string pasteResultQuoted(std::string_view text)
{
    std::string quoted = "\"";
    quoted.reserve(text.size() + 2);
    for (const char c : text) {
        switch (c) {
        case '\\': quoted += "\\\\"; break;
        case '"': quoted += "\\\""; break;
        // A raw carriage return, like a line feed, would end the literal and
        // make the whole call a syntax error.
        case '\n':
        case '\r': quoted += ' '; break;
        default: quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace quendle
