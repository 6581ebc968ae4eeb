#include "platform/web_view.h"

#include <utility>

namespace quendle {

void WebView::evaluate(std::string_view script)
{
    evaluateScript(script, {});
}

void WebView::evaluate(std::string_view script, Completion completion)
{
    evaluateScript(script, std::move(completion));
}

}  // namespace quendle
