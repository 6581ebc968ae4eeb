/*
 * Keeps the warmed web engine from warmUp until buildMainWindow, and owns the main window for its
 * own lifetime; form windows belong to their callers.
 */
#pragma once

#include <memory>

#include "platform/windows.h"

namespace quendle::gtk {

class GtkMainWindow;
struct WebEngine;

// Builds the main window inside the running GTK application.
class GtkWindows : public Windows {
public:
    GtkWindows();
    ~GtkWindows() override;

    void warmUp(const MainWindowLayout& layout) override;
    MainWindow& buildMainWindow(const MainWindowLayout& layout, PageHost& host) override;
    std::unique_ptr<FormWindow> buildFormWindow(const FormWindowLayout& layout) override;

private:
    // Null before warmUp and after buildMainWindow.
    std::unique_ptr<WebEngine> warm_;
    std::unique_ptr<GtkMainWindow> main_;
};

}  // namespace quendle::gtk
