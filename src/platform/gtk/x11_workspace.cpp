#include "platform/gtk/x11_workspace.h"

#include <unistd.h>

#include <utility>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/x11_properties.h"

namespace quendle::gtk {

X11Workspace::X11Workspace(std::string ownId)
    : ownId_(std::move(ownId))
{
}

std::optional<std::string> X11Workspace::frontmostApplication()
{
    const auto window = activeWindow();
    if (!window)
        return std::nullopt;
    auto* gdkDisplay = gdk_display_get_default();
    Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
    const auto pid = windowProcess(*window);
    if (pid && *pid == getpid())
        return ownId_;
    // A window that goes away between the reads must not end the process.
    gdk_x11_display_error_trap_push(gdkDisplay);
    std::optional<std::string> identity;
    XClassHint hint{};
    if (XGetClassHint(display, *window, &hint)) {
        if (hint.res_class)
            identity = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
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
