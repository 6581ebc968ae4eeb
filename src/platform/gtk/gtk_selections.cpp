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
        // Nothing when another application, or nobody, owns it.
        if (!gdk_selection_owner_get_for_display(display, selection))
            continue;
        auto* clipboard = gtk_clipboard_get_for_display(display, selection);
        auto* owner = gtk_clipboard_get_owner(clipboard);
        if (owner && g_object_get_data(owner, userTextMark))
            continue;
        gtk_clipboard_clear(clipboard);
    }
}

}  // namespace quendle::gtk
