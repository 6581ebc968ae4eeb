#include "platform/gtk/application_icon.h"

#include <gtk/gtk.h>

namespace quendle::gtk {

void useApplicationIcon(const char* iconName, const std::vector<std::filesystem::path>& folders)
{
    auto* theme = gtk_icon_theme_get_default();
    for (const auto& folder : folders)
        gtk_icon_theme_prepend_search_path(theme, folder.c_str());
    gtk_window_set_default_icon_name(iconName);
}

}  // namespace quendle::gtk
