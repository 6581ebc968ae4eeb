#pragma once

#include <optional>
#include <string>

namespace quendle {

// The desktop around the application: who is in front, and the desktop's
// default handlers.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The identity of the application whose window is active: this
    // application's own id for its windows, another application's class
    // name for theirs; nothing when no window is active or it cannot be told.
    virtual std::optional<std::string> frontmostApplication() = 0;
    // Opens a URL with the desktop's default handler; false when none took it.
    virtual bool openURL(const std::string& url) = 0;
};

}  // namespace quendle
