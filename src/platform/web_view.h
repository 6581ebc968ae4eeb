#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quendle {

// What a script evaluated to: its value as text, or the error it raised.
struct ScriptResult {
    std::optional<std::string> value;
    std::string error;
};

// The page the shell shows. Every call into it is a script evaluated here.
class WebView {
public:
    using Completion = std::function<void(ScriptResult)>;

    virtual ~WebView() = default;

    // Fire and forget: the result and any error are dropped.
    void evaluate(std::string_view script);
    // The completion runs once, later, on the main queue.
    void evaluate(std::string_view script, Completion completion);

protected:
    // `completion` is empty for fire-and-forget calls.
    virtual void evaluateScript(std::string_view script, Completion completion) = 0;
};

}  // namespace quendle
