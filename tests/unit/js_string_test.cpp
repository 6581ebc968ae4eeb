#include <gtest/gtest.h>

#include "page/js_string.h"

namespace quendle {
namespace {

TEST(JsString, ExactLiterals)
{
    struct Row {
        std::string text, literal;
    };
    const Row rows[] = {
        {"", R"("")"},
        {"a/b", R"("a\/b")"},
        {"\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
        {std::string("\x01", 1), R"("\u0001")"},
        {"\n", R"("\n")"},
        {"say \"hi\" \\ \r\t\b\f", R"("say \"hi\" \\ \r\t\b\f")"},
        {std::string("nul\0in", 6), R"("nul\u0000in")"},
        {"\x1F\x7F", "\"\\u001f\x7F\""},
        {"\xE2\x80\xA8", "\"\xE2\x80\xA8\""},
        {"</script>", R"("<\/script>")"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(jsString(row.text), row.literal) << row.text;
}

TEST(JsString, InvalidUtf8GivesTheEmptyLiteral)
{
    for (const std::string bad : {"\xFF", "ok\xC3", "\xED\xA0\x80", "\xC0\xAF"})
        EXPECT_EQ(jsString(bad), "\"\"");
}

TEST(PasteResultQuoting, EscapesQuotesAndBackslashesAndFlattensLineBreaks)
{
    struct Row {
        std::string text, quoted;
    };
    const Row rows[] = {
        {"Pasted 3 fields into EHR.", R"("Pasted 3 fields into EHR.")"},
        {R"(a\"b)", R"("a\\\"b")"},
        {"one\ntwo\r\nthree\rfour", R"("one two  three four")"},
        {"tab\there", "\"tab\there\""},
        {"", R"("")"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(pasteResultQuoted(row.text), row.quoted) << row.text;
}

}  // namespace
}  // namespace quendle
