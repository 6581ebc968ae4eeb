/*
 * Checks that each page-call builder returns exactly the script text the page expects. Every built
 * string is compared with its literal in one table, so the tests pin both the function call each
 * builder wraps and how the builder escapes its arguments.
 */
#include <gtest/gtest.h>

#include "page/page_calls.h"

namespace quendle::pagecall {
namespace {

TEST(PageCalls, ExactTexts)
{
    struct Row {
        std::string built, expected;
    };
    // String arguments become double-quoted literals. A quote in the text becomes \" and a newline
    // becomes \n, and saveResult writes each slash of a path as \/. pasteResult instead turns each
    // CR and LF into a space, so "\"Chart\"\r\n." ends as "\"Chart\"  ." with two spaces.
    const Row rows[] = {
        {nativeFlag(), "window.QUENDLE_NATIVE = true"},
        {composeFromQuote("I can't \"sleep\"\n", "DAP"),
         R"(window.QuendleApp && window.QuendleApp.composeFromQuote("I can't \"sleep\"\n", "DAP"))"},
        {clickCompose(), "document.getElementById('compose')?.click()"},
        {copyNote(), "window.QuendleApp && window.QuendleApp.copyAll()"},
        {pasteWholeNote(), "window.QuendleApp && window.QuendleApp.pasteIntoEHR('all')"},
        {pasteByFields(), "window.QuendleApp && window.QuendleApp.pasteIntoEHR('fields')"},
        {lock("manual"), R"(window.QuendleApp && window.QuendleApp.lock && window.QuendleApp.lock("manual"))"},
        {copyResult(false), "window.QuendlePlatform && window.QuendlePlatform.copyResult(false)"},
        {saveResult(true, "/home/c/notes.txt", false),
         R"(window.QuendlePlatform && window.QuendlePlatform.saveResult(true, "\/home\/c\/notes.txt", false))"},
        {saveResult(false, "", true), R"(window.QuendlePlatform && window.QuendlePlatform.saveResult(false, "", true))"},
        {pasteResult(true, "Pasted 2 fields into \"Chart\"\r\n."),
         R"(window.QuendleApp && window.QuendleApp.pasteResult(true, "Pasted 2 fields into \"Chart\"  ."))"},
        {importTests(), "JSON.stringify(window.QuendleEHR && window.QuendleEHR.runImportTests())"},
    };
    // EXPECT rather than ASSERT, so one run reports every row that differs rather than stopping at
    // the first.
    for (const auto& row : rows)
        EXPECT_EQ(row.built, row.expected);
}

}  // namespace
}  // namespace quendle::pagecall
