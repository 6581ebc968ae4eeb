/*
 * Records each evaluated script and queues its completion, if any, so the test answers waiting
 * calls oldest first.
 */
#include "recording_web_view.h"

#include <utility>

namespace quendle::fakes {

std::string RecordingWebView::transcript() const
{
    std::string joined;
    for (const auto& script : scripts) {
        if (!joined.empty())
            joined += '\n';
        joined += script;
    }
    return joined;
}

void RecordingWebView::answer(ScriptResult result)
{
    auto completion = std::move(completions_.front());
    completions_.erase(completions_.begin());
    completion(std::move(result));
}

void RecordingWebView::evaluateScript(std::string_view script, Completion completion)
{
    scripts.emplace_back(script);
    // Scripts without a completion are recorded but never counted by awaitingAnswer.
    if (completion)
        completions_.push_back(std::move(completion));
}

}  // namespace quendle::fakes
