#include "platform/gtk/gtk_windows.h"

#include "platform/gtk/gtk_form_window.h"
#include "platform/gtk/gtk_main_window.h"

namespace quendle::gtk {

GtkWindows::GtkWindows() = default;
GtkWindows::~GtkWindows() = default;

MainWindow& GtkWindows::buildMainWindow(const MainWindowLayout& layout, PageHost& host)
{
    main_ = std::make_unique<GtkMainWindow>(layout, host);
    return *main_;
}

std::unique_ptr<FormWindow> GtkWindows::buildFormWindow(const FormWindowLayout& layout)
{
    return makeFormWindow(layout);
}

}  // namespace quendle::gtk
