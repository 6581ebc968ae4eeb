#pragma once

#include <functional>
#include <memory>

#include "platform/floating_panel.h"

namespace quendle::gtk {

// Floating panels as X windows that the window manager keeps above the
// others and never gives the keyboard focus: a utility window with
// accept-focus and focus-on-map off, kept above, left out of taskbars and
// pagers. A click on its button reaches it whoever has the focus.
class GtkFloatingPanels : public FloatingPanels {
public:
    std::unique_ptr<FloatingPanel> showFloatingPanel(const FloatingPanelLayout& layout,
                                                     std::function<void()> buttonClicked) override;
};

}  // namespace quendle::gtk
