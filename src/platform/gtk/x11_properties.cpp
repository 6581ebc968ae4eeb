#include "platform/gtk/x11_properties.h"

#include <memory>

#include <gdk/gdkx.h>
#include <X11/Xatom.h>

namespace quendle::gtk {

namespace {

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};

Display* toolkitDisplay()
{
    auto* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

}  // namespace

std::optional<unsigned long> cardinalProperty(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    const Atom property = XInternAtom(display, name, False);
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &items,
                                          &after, &raw);
    const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (status != Success || actualType != type || format != 32 || items < 1 || !data)
        return std::nullopt;
    // Xlib hands 32-bit items over as longs.
    return *reinterpret_cast<unsigned long*>(data.get());
}

std::optional<Window> activeWindow()
{
    Display* display = toolkitDisplay();
    if (!display)
        return std::nullopt;
    const auto active = cardinalProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active || *active == None)
        return std::nullopt;
    return static_cast<Window>(*active);
}

std::optional<pid_t> windowProcess(Window window)
{
    Display* display = toolkitDisplay();
    if (!display)
        return std::nullopt;
    auto* gdkDisplay = gdk_display_get_default();
    // The window may go away between the two reads; that must not end the process.
    gdk_x11_display_error_trap_push(gdkDisplay);
    const auto pid = cardinalProperty(display, window, "_NET_WM_PID", XA_CARDINAL);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    if (!pid || *pid == 0)
        return std::nullopt;
    return static_cast<pid_t>(*pid);
}

}  // namespace quendle::gtk
