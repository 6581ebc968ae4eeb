#pragma once

#include <optional>
#include <sys/types.h>

#include <X11/Xlib.h>

namespace quendle::gtk {

// The first 32-bit item of a window property of the given type, or nothing.
std::optional<unsigned long> cardinalProperty(Display* display, Window window, const char* name, Atom type);

// The window manager's active window on the toolkit's display, or nothing
// when no window is active or the display is not an X display.
std::optional<Window> activeWindow();

// The process that shows a window of the toolkit's display, from its
// _NET_WM_PID; nothing when it cannot be told.
std::optional<pid_t> windowProcess(Window window);

}  // namespace quendle::gtk
