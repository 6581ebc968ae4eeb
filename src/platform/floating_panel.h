#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quendle {

// A rectangle in a window's content, origin at the top left, in pixels.
struct Frame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A small dark panel with a wrapping label and one button, drawn from data.
struct FloatingPanelLayout {
    std::string title;
    int width = 0;
    int height = 0;
    Frame label;
    double labelPoints = 13;
    std::string buttonTitle;
    Frame button;
    // Placed centred across the work area (the screen without panels and
    // docks), with its lower edge this far below the work area's top.
    int lowerEdgeBelowWorkAreaTop = 0;
};

// A shown panel; destroying it takes it off the screen.
class FloatingPanel {
public:
    virtual ~FloatingPanel() = default;
    virtual void setText(std::string_view text) = 0;
};

// Panels that float above every other application's windows without ever
// taking the keyboard focus or activating this application, so that the
// user's click elsewhere decides where the focus goes.
class FloatingPanels {
public:
    virtual ~FloatingPanels() = default;

    // Shows a panel; `buttonClicked` runs on the main queue for each click
    // on its button, also while another application has the focus.
    virtual std::unique_ptr<FloatingPanel> showFloatingPanel(const FloatingPanelLayout& layout,
                                                             std::function<void()> buttonClicked) = 0;
};

}  // namespace quendle
