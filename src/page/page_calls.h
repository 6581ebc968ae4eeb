#pragma once

#include <string>
#include <string_view>

// Every script the shell evaluates in the page is built here and nowhere else.
// Calls into the page's globals are guarded, so a page that has not defined
// them evaluates the call to a falsy value instead of throwing.
namespace quendle::pagecall {

std::string nativeFlag();
std::string composeFromQuote(std::string_view quote, std::string_view format);
std::string clickCompose();
std::string copyNote();
std::string pasteWholeNote();
std::string pasteByFields();
// `reason` is "manual" for the menu command, "native" when the system locked.
std::string lock(std::string_view reason);
std::string copyResult(bool ok);
std::string saveResult(bool ok, std::string_view message, bool cancelled);
std::string pasteResult(bool ok, std::string_view message);
// Evaluates to the JSON text of the page's import test results.
std::string importTests();

}  // namespace quendle::pagecall
