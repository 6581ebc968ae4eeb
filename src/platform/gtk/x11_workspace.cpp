#include "platform/gtk/x11_workspace.h"

#include <unistd.h>

#include <utility>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/gtk/gobject_ptr.h"

namespace quendle::gtk {

namespace {

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};

// One value of a window property of 32-bit items, or nothing.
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

}  // namespace

X11Workspace::X11Workspace(std::string ownId)
    : ownId_(std::move(ownId))
{
}

std::optional<std::string> X11Workspace::frontmostApplication()
{
    auto* gdkDisplay = gdk_display_get_default();
    if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay))
        return std::nullopt;
    Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
    // A window that goes away between the two reads must not end the process.
    gdk_x11_display_error_trap_push(gdkDisplay);
    const auto active = cardinalProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    std::optional<std::string> identity;
    if (active && *active != None) {
        const auto window = static_cast<Window>(*active);
        const auto pid = cardinalProperty(display, window, "_NET_WM_PID", XA_CARDINAL);
        if (pid && static_cast<pid_t>(*pid) == getpid()) {
            identity = ownId_;
        } else {
            XClassHint hint{};
            if (XGetClassHint(display, window, &hint)) {
                if (hint.res_class)
                    identity = hint.res_class;
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
        }
    }
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return identity;
}

bool X11Workspace::openURL(const std::string& url)
{
    GError* raw = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw);
    const GErrorPtr error(raw);
    return opened;
}

}  // namespace quendle::gtk
