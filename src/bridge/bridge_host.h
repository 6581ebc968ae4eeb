#pragma once

#include <string>
#include <vector>

namespace quendle {

class WebView;

// What the bridge needs of the application: its page and the operations that
// live with the application delegate.
class BridgeHost {
public:
    virtual ~BridgeHost() = default;

    // The main web view, or nothing before it is built.
    virtual WebView* webView() = 0;
    virtual void openLab(const std::string& ehrName, const std::vector<std::string>& labels) = 0;
    virtual void exportNotes(const std::string& name, const std::string& text) = 0;
    virtual void openExternalLink(const std::string& url) = 0;
    // The page has locked and its draft is sealed in its encrypted store:
    // nothing of it needs to stay in memory. A host with nothing to forget
    // does nothing.
    virtual void pageSealed() {}
};

}  // namespace quendle
