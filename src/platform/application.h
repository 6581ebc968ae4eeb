#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// A key combination. Primary is Control here and Command on a Mac.
struct Shortcut {
    std::string key;  // a key name: "h", "Return"
    bool primary = false;
    bool shift = false;
    bool alt = false;
};

// The editing commands every text field already knows; the backend sends
// them to whatever has the keyboard focus.
enum class EditCommand { none, undo, redo, cut, copy, paste, selectAll };

// An item with neither an action nor an edit command is shown disabled.
struct MenuItem {
    std::string title;  // empty for a separator
    std::optional<Shortcut> shortcut;
    std::function<void()> activate;
    EditCommand edit = EditCommand::none;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

// The running application as a whole.
class Application {
public:
    virtual ~Application() = default;

    // The normal quit path: the termination hook still runs.
    virtual void quit() = 0;
    // Brings the application's windows in front of other applications.
    virtual void activate() = 0;
    // True while one of the application's windows is the active window.
    virtual bool isActive() const = 0;
    // Minimises every window of the application.
    virtual void hideAll() = 0;
    // Keeps the application running with no window.
    virtual void hold() = 0;
    // Ends the process at once with `status`; the termination hook does not
    // run. For self-tests, which have said all they have to say.
    virtual void exitNow(int status) = 0;
    virtual void installMenuBar(std::vector<Menu> menus) = 0;
};

// What the application tells the product; the backend calls these on the main
// thread.
class ApplicationEvents {
public:
    virtual ~ApplicationEvents() = default;

    // Once, when the application first starts or is first asked to open URLs.
    virtual void launch() = 0;
    // Later requests to start: bring the application forward.
    virtual void reopen() = 0;
    virtual void openURLs(const std::vector<std::string>& urls) = 0;
    virtual void didResignActive() = 0;
    virtual void willTerminate() = 0;
};

}  // namespace quendle
