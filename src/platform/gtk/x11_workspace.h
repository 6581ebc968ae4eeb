#pragma once

#include <optional>
#include <string>

#include "platform/workspace.h"

namespace quendle::gtk {

// The frontmost application from the window manager's _NET_ACTIVE_WINDOW and
// its _NET_WM_PID; URLs open with the desktop's default handlers.
class X11Workspace : public Workspace {
public:
    // `ownId` is what this process answers for its own windows.
    explicit X11Workspace(std::string ownId);

    std::optional<std::string> frontmostApplication() override;
    bool openURL(const std::string& url) override;

private:
    const std::string ownId_;
};

}  // namespace quendle::gtk
