#pragma once

#include <functional>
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
    // When a navigation of the page starts; until it has finished, the page's
    // scripts may not be there.
    virtual void pageLoading() = 0;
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
    // The page takes no keyboard or mouse input until the next load of a page
    // has finished, so nothing typed lands in a page about to be replaced.
    virtual void holdInput() = 0;
    // Ends the process that runs the page, and with it every copy of what
    // the page held in memory, then loads the last page file afresh.
    virtual void restartPage() = 0;
    // `listener` runs on the main queue each time this window, and no other,
    // is minimised.
    virtual void onMinimised(std::function<void()> listener) = 0;
};

class Windows {
public:
    virtual ~Windows() = default;

    // Starts the web engine's processes for a main window of this layout
    // ahead of it, while the clinician reads the legal notice: nothing of the
    // page loads and no window shows.
    virtual void warmUp(const MainWindowLayout& layout) = 0;
    // Builds the one main window with its web view. New windows asked for by
    // the page are always refused.
    virtual MainWindow& buildMainWindow(const MainWindowLayout& layout, PageHost& host) = 0;
    // Builds a form window (platform/form_window.h), centred and not yet on
    // screen.
    virtual std::unique_ptr<FormWindow> buildFormWindow(const FormWindowLayout& layout) = 0;
};

}  // namespace quendle
