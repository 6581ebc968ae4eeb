#pragma once

#include <memory>

#include "platform/windows.h"

namespace quendle::gtk {

class GtkMainWindow;

// Builds the main window inside the running GTK application.
class GtkWindows : public Windows {
public:
    GtkWindows();
    ~GtkWindows() override;

    MainWindow& buildMainWindow(const MainWindowLayout& layout, PageHost& host) override;
    std::unique_ptr<FormWindow> buildFormWindow(const FormWindowLayout& layout) override;

private:
    std::unique_ptr<GtkMainWindow> main_;
};

}  // namespace quendle::gtk
