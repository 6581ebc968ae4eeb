#pragma once

#include <string>
#include <vector>

#include "platform/web_view.h"

namespace quendle::fakes {

// Keeps every evaluated script in order, so a test asserts one list. Calls
// with a completion are held until the test answers them.
class RecordingWebView : public WebView {
public:
    std::vector<std::string> scripts;

    // Scripts joined by line feeds: one string to compare.
    std::string transcript() const;
    // Answers the oldest call still waiting for its result.
    void answer(ScriptResult result);
    std::size_t awaitingAnswer() const { return completions_.size(); }

protected:
    void evaluateScript(std::string_view script, Completion completion) override;

private:
    std::vector<Completion> completions_;
};

}  // namespace quendle::fakes
