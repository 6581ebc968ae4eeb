// The two ways text is quoted into a page call, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "check.h"
#include "page/js_string.h"
#include "text/unicode.h"

namespace {

using namespace quendle;
using fuzz::check;

// Valid UTF-8 gives a literal that parses as JSON back to the text, with no
// raw control character and every solidus escaped; anything else gives "".
void checkJsString(std::string_view text)
{
    const auto literal = jsString(text);
    if (!text::isValidUtf8(text)) {
        check(literal == "\"\"");
        return;
    }
    const auto parsed = nlohmann::json::parse(literal, nullptr, false);
    check(parsed.is_string() && parsed.get_ref<const std::string&>() == text);
    bool escaped = false;
    for (const char c : literal) {
        check(static_cast<unsigned char>(c) >= 0x20);
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else
            check(c != '/');
    }
}

// Quoted, the text reads back with its line breaks as spaces, and nothing in
// it ends the literal early.
void checkPasteResultQuoted(std::string_view text)
{
    const auto quoted = pasteResultQuoted(text);
    check(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
    std::string read;
    bool escaped = false;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        const char c = quoted[i];
        check(c != '\n' && c != '\r');
        if (escaped) {
            check(c == '\\' || c == '"');
            read += c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else {
            check(c != '"');
            read += c;
        }
    }
    check(!escaped);
    std::string expected(text);
    for (auto& c : expected) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    check(read == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkJsString(text);
    checkPasteResultQuoted(text);
    return 0;
}
