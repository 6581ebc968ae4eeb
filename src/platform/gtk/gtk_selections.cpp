#include "platform/gtk/gtk_selections.h"

#include <initializer_list>

#include <gtk/gtk.h>

namespace quendle::gtk {

void GtkSelections::clearOwnText()
{
    auto* display = gdk_display_get_default();
    if (!display)
        return;
    for (const GdkAtom selection : {GDK_SELECTION_CLIPBOARD, GDK_SELECTION_PRIMARY}) {
        // Nothing when nobody owns it, or another application does: GDK
        // knows their windows too, as foreign ones.
        auto* ownerWindow = gdk_selection_owner_get_for_display(display, selection);
        if (!ownerWindow || gdk_window_get_window_type(ownerWindow) == GDK_WINDOW_FOREIGN)
            continue;
        auto* clipboard = gtk_clipboard_get_for_display(display, selection);
        auto* owner = gtk_clipboard_get_owner(clipboard);
        if (owner && g_object_get_data(owner, userTextMark))
            continue;
        gtk_clipboard_clear(clipboard);
    }
}

}  // namespace quendle::gtk
