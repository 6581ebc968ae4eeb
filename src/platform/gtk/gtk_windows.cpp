/*
 * Creates the web engine ahead of time, then hands it to the main window when that window is
 * built; form windows are made fresh for each call.
 */
#include "platform/gtk/gtk_windows.h"

#include "platform/gtk/gtk_form_window.h"
#include "platform/gtk/gtk_main_window.h"
#include "platform/gtk/web_engine.h"

namespace quendle::gtk {

GtkWindows::GtkWindows() = default;
GtkWindows::~GtkWindows() = default;

void GtkWindows::warmUp(const MainWindowLayout& layout)
{
    // Web processes start here, before the window needs them.
    warm_ = startWebEngine(layout.websiteDataFolder, true);
}

MainWindow& GtkWindows::buildMainWindow(const MainWindowLayout& layout, PageHost& host)
{
    // warm_ is moved out, so a later build, or one made without warmUp, passes a null engine; a
    // new window replaces any earlier one.
    main_ = std::make_unique<GtkMainWindow>(layout, host, std::move(warm_));
    return *main_;
}

std::unique_ptr<FormWindow> GtkWindows::buildFormWindow(const FormWindowLayout& layout)
{
    return makeFormWindow(layout);
}

}  // namespace quendle::gtk
