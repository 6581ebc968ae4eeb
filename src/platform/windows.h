#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quendle {

class FormWindow;
class WebView;
struct FormWindowLayout;

struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
};

struct MainWindowLayout {
    std::string title;
    int width = 0;
    int height = 0;
    int minimumWidth = 0;
    int minimumHeight = 0;
    Colour background;
    // Where the page's storage lives; none keeps it in memory for this run.
    std::optional<std::string> websiteDataFolder;
};

// The product's side of the main web view.
class PageHost {
public:
    virtual ~PageHost() = default;

    // Asked for every navigation, of the page or a frame; answered at once.
    virtual bool allowNavigation(std::string_view url) = 0;
    // After every finished navigation.
    virtual void pageLoaded() = 0;
    // The object the page posted to the "ehr" handler, as JSON text.
    virtual void messagePosted(std::string_view json) = 0;
};

class MainWindow {
public:
    virtual ~MainWindow() = default;

    virtual WebView& webView() = 0;
    virtual void setTitle(std::string_view title) = 0;
    // Loads a page file; it may load its scripts and styles from beside it.
    virtual void loadFile(const std::string& file) = 0;
    // Centres the window and puts it in front with the keyboard focus.
    virtual void present() = 0;
};

class Windows {
public:
    virtual ~Windows() = default;

    // Builds the one main window with its web view. New windows asked for by
    // the page are always refused.
    virtual MainWindow& buildMainWindow(const MainWindowLayout& layout, PageHost& host) = 0;
    // Builds a form window (platform/form_window.h), centred and not yet on
    // screen.
    virtual std::unique_ptr<FormWindow> buildFormWindow(const FormWindowLayout& layout) = 0;
};

}  // namespace quendle
