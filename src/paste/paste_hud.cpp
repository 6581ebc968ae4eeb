#include "paste/paste_hud.h"

namespace quendle {

namespace {

constexpr int width = 540;
constexpr int height = 128;

// The panel's elements are laid out from its lower left corner; the panel
// seam counts from the top left.
Frame fromBottom(int x, int y, int frameWidth, int frameHeight)
{
    return Frame{x, height - y - frameHeight, frameWidth, frameHeight};
}

}  // namespace

FloatingPanelLayout hudLayout(const std::string& ehrName)
{
    FloatingPanelLayout layout;
    layout.title = "Quendle \u2192 " + ehrName;
    layout.width = width;
    layout.height = height;
    layout.label = fromBottom(16, 44, 508, 64);
    layout.labelPoints = 13;
    layout.buttonTitle = "Cancel";
    layout.button = fromBottom(430, 10, 94, 28);
    layout.lowerEdgeBelowWorkAreaTop = 160;
    return layout;
}

std::string hudText(const std::string& ehrName, bool useTabs, std::size_t sectionCount)
{
    // "fields" stays plural for one section: it names what the EHR has.
    const std::string hint = useTabs ? " Click the first " + ehrName + " box (" + std::to_string(sectionCount) +
                                           " fields). Skip date and duration."
                                     : " Click the " + ehrName + " note field once.";
    return "Switch to " + ehrName + "." + hint + "\nQuendle pastes when this app is no longer frontmost.";
}

}  // namespace quendle
