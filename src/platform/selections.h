#pragma once

namespace quendle {

// The desktop's text selections as a whole: the clipboard and the primary
// selection (the selected text that a middle click pastes).
class Selections {
public:
    virtual ~Selections() = default;

    // Clears the clipboard and the primary selection wherever either still
    // holds text that this application offers: note text, the page's own
    // copies, text selected in the page. Text that another application has
    // taken over since, and the clinician's own text put back after a paste,
    // are never touched.
    virtual void clearOwnText() = 0;
};

}  // namespace quendle
