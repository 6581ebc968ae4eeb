#pragma once

#include "platform/selections.h"

namespace quendle::gtk {

// Marks a clipboard owner object that serves the clinician's own text, put
// back after a paste: it is theirs, not ours, and no lock clears it.
inline constexpr const char* userTextMark = "quendle-user-text";

// The X CLIPBOARD and PRIMARY selections of the default display. A selection
// counts as ours while a window of this process owns it, which the X server
// is asked at the moment of clearing.
class GtkSelections : public Selections {
public:
    void clearOwnText() override;
};

}  // namespace quendle::gtk
