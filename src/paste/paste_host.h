#pragma once

namespace quendle {

class WebView;

// What the paste session needs of the application around it.
class PasteHost {
public:
    virtual ~PasteHost() = default;

    // The main web view, or nothing when there is none (any more).
    virtual WebView* webView() = 0;
    // True while the practice form is the key window: a paste into it counts
    // as a paste into another application.
    virtual bool practiceFormIsKey() = 0;
};

}  // namespace quendle
