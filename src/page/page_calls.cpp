/*
 * Builds the JavaScript source strings that the shell hands to the web view; nothing is evaluated
 * here. Text arguments are written as literals by jsString, except the paste-result message, which
 * goes through pasteResultQuoted. Booleans are written as the bare words true or false.
 */
#include "page/page_calls.h"

#include "page/js_string.h"

namespace quendle::pagecall {

namespace {

std::string word(bool value)
{
    return value ? "true" : "false";
}

}  // namespace

std::string nativeFlag()
{
    return "window.QUENDLE_NATIVE = true";
}

std::string composeFromQuote(std::string_view quote, std::string_view format)
{
    // For example, quote "a/b" and format "soap" give window.QuendleApp &&
    // window.QuendleApp.composeFromQuote("a\/b", "soap").
    return "window.QuendleApp && window.QuendleApp.composeFromQuote(" + jsString(quote) + ", " + jsString(format) + ")";
}

std::string clickCompose()
{
    // Optional chaining makes the call evaluate to undefined when no element has the id compose.
    return "document.getElementById('compose')?.click()";
}

std::string copyNote()
{
    return "window.QuendleApp && window.QuendleApp.copyAll()";
}

std::string pasteWholeNote()
{
    return "window.QuendleApp && window.QuendleApp.pasteIntoEHR('all')";
}

std::string pasteByFields()
{
    return "window.QuendleApp && window.QuendleApp.pasteIntoEHR('fields')";
}

std::string lock(std::string_view reason)
{
    return "window.QuendleApp && window.QuendleApp.lock && window.QuendleApp.lock(" + jsString(reason) + ")";
}

std::string copyResult(bool ok)
{
    return "window.QuendlePlatform && window.QuendlePlatform.copyResult(" + word(ok) + ")";
}

std::string saveResult(bool ok, std::string_view message, bool cancelled)
{
    return "window.QuendlePlatform && window.QuendlePlatform.saveResult(" + word(ok) + ", " + jsString(message) + ", " +
           word(cancelled) + ")";
}

std::string pasteResult(bool ok, std::string_view message)
{
    // This message is quoted differently from the other calls: each line feed or carriage return
    // becomes a single space.
    return "window.QuendleApp && window.QuendleApp.pasteResult(" + word(ok) + ", " + pasteResultQuoted(message) + ")";
}

std::string importTests()
{
    // When window.QuendleEHR is absent, the guard yields undefined. JSON.stringify(undefined) is
    // undefined, not JSON text.
    return "JSON.stringify(window.QuendleEHR && window.QuendleEHR.runImportTests())";
}

}  // namespace quendle::pagecall
