#include "platform/gtk/gtk_windows.h"

#include "platform/gtk/gtk_main_window.h"

namespace quendle::gtk {

GtkWindows::GtkWindows() = default;
GtkWindows::~GtkWindows() = default;

MainWindow& GtkWindows::buildMainWindow(const MainWindowLayout& layout, PageHost& host)
{
    main_ = std::make_unique<GtkMainWindow>(layout, host);
    return *main_;
}

}  // namespace quendle::gtk
