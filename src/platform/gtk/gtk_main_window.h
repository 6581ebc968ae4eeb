#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/web_view.h"
#include "platform/windows.h"

namespace quendle::gtk {

struct WebEngine;

// The main window: a menu bar above the one web view, which shows the page.
class GtkMainWindow : public MainWindow, private WebView {
public:
    // Uses `engine` when it was started for the layout's storage folder.
    GtkMainWindow(const MainWindowLayout& layout, PageHost& host, std::unique_ptr<WebEngine> engine);
    ~GtkMainWindow() override;

    WebView& webView() override { return *this; }
    void setTitle(std::string_view title) override;
    void loadFile(const std::string& file) override;
    void present() override;
    void onMinimised(std::function<void()> listener) override;
    void holdInput() override;
    void restartPage() override;

    struct Widgets;

private:
    void evaluateScript(std::string_view script, Completion completion) override;

    std::unique_ptr<Widgets> widgets_;
};

}  // namespace quendle::gtk
